/*
 * Command-line generator that loads the nodes, builds the table and writes it out. It returns 0 on
 * success, 1 when a step throws and 2 for a wrong argument count.
 */
#include "attenuationtable.h"
#include "nistnodes.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <string>

// Writes Mus2018.dat: tavolin-mus2018 OUTPUT [NIST_NODES_CSV]
int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: " << argv[0] << " OUTPUT [NIST_NODES_CSV]\n"
                  << "  writes the 300-line attenuation table to OUTPUT; the node table\n"
                  << "  defaults to " << TAVOLIN_NIST_NODES << "\n";
        return 2;
    }
    const std::string outputPath = argv[1];
    const std::string nodesPath = argc == 3 ? argv[2] : TAVOLIN_NIST_NODES;
    try {
        const auto nodes = tavolin::NistNodes::load(nodesPath);
        const auto table = tavolin::AttenuationTable::build(nodes);
        // Opened only after the table is built, so a bad node file leaves an existing output
        // untouched. Binary mode keeps line endings the same on every platform.
        std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
        if (!out)
            throw std::runtime_error("cannot write " + outputPath);
        table.write(out);
        // Closing flushes the buffer, so a full disk may show up only in the check after it.
        out.close();
        if (!out)
            throw std::runtime_error("error while writing " + outputPath);
        std::cout << "wrote " << table.records().size() << " records to " << outputPath << "\n";
    } catch (const std::exception& e) {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
