/*
 * Reads the node CSV into a map from material to rows and answers look-ups from it. load() stops
 * at the first malformed row and names the path and line in the exception. It also enforces the
 * energy order that edges() relies on to find equal energies side by side.
 */
#include "nistnodes.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavolin {

namespace {

// std::stod stops at the first character it cannot use, so the consumed length must match the
// whole text; "1.5x" is refused, not read as 1.5.
double parseNumber(const std::string& text, const std::string& path, int lineNumber)
{
    std::size_t used = 0;
    double value = 0.0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // Text without a number and values out of range both throw, and end in the same error as a
        // partial match.
        used = 0;
    }
    if (used == 0 || used != text.size())
        throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": not a number: '" + text + "'");
    return value;
}

}

NistNodes NistNodes::load(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);

    NistNodes table;
    std::string line;
    int lineNumber = 0;
    bool headerSeen = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        // A carriage return left over from CRLF line endings would make the last number on the
        // line fail parseNumber().
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        // The header is dropped without being looked at, so the file must have one.
        if (!headerSeen) {
            headerSeen = true;
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, ','))
            fields.push_back(field);
        if (fields.size() != 4)
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": expected 4 fields");

        NistNode node;
        node.energyKeV = parseNumber(fields[1], path, lineNumber);
        node.muOverRho = parseNumber(fields[2], path, lineNumber);
        node.muenOverRho = parseNumber(fields[3], path, lineNumber);
        auto& rows = table.byMaterial_[fields[0]];
        // The order is checked within one material only, so rows of different materials may be
        // mixed. Equal energies are allowed, as they mark an edge.
        if (!rows.empty() && node.energyKeV < rows.back().energyKeV)
            throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": energies must ascend");
        rows.push_back(node);
    }
    if (table.byMaterial_.empty())
        throw std::runtime_error(path + ": no nodes");
    return table;
}

const std::vector<NistNode>& NistNodes::nodes(const std::string& material) const
{
    const auto found = byMaterial_.find(material);
    if (found == byMaterial_.end())
        throw std::runtime_error("no NIST nodes for material " + material);
    // The reference points into the map and is valid only as long as this object.
    return found->second;
}

std::vector<double> NistNodes::edges(const std::string& material) const
{
    std::vector<double> result;
    const auto& rows = nodes(material);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].energyKeV == rows[i - 1].energyKeV)
            result.push_back(rows[i].energyKeV);
    }
    return result;
}

std::vector<std::string> NistNodes::materials() const
{
    std::vector<std::string> names;
    // Names come out in the map's sorted order, not in file order.
    for (const auto& entry : byMaterial_)
        names.push_back(entry.first);
    return names;
}

}
