#pragma once

#include "windowcallrecord.h"

namespace tavolin {

// The golden tests' window: every call written down as a line (windowcallrecord.h), the same
// record the page's module gives the browser.
using RecordingWindow = WindowCallRecord;

}  // namespace tavolin
