#include "datafileerror.h"

namespace tavolin {

std::string DataFileError::Message() const
{
    std::string m = "データファイル \"" + file + "\" を読み込めません。";
    if (line > 0) {
        m += "\n場所: " + std::to_string(line) + " 行目";
        if (field > 0)
            m += "、数値の第 " + std::to_string(field) + " 項目";
    }
    m += "\n理由: " + reason;
    return m;
}

}  // namespace tavolin
