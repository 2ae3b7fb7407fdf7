// Writes the sample data/world-gdp.har: the scores of a score file as the real header GDPP over the set
// REG, whose elements are the region names of the map's MID file cut to the 12 characters a HAR
// element name holds, as a model's results would hold them.
//
//   polytint_make_world_scores data/world.MID data/world-gdp.txt data/world-gdp.har
#include "harlib/har_write.hpp"
#include "harlib/header_rec.hpp"
#include "harlib/re_details.hpp"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const char* file_name) {
    std::ifstream in(file_name, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

int Fail(const std::string& message) {
    std::cerr << message << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("Usage: polytint_make_world_scores MAP.MID SCORES.txt OUT.har");
    const std::vector<std::string> names = Lines(argv[1]);
    const std::vector<std::string> scores = Lines(argv[2]);
    if (names.empty() || names.size() != scores.size()) return Fail("need one score per region");

    auto header = std::make_unique<har::HeaderRec>();
    header->Name = "GDPP";
    header->LongName = "GDP per person, thousand US dollars";
    header->HeadType = "RE";
    header->Dims.fill(1);
    header->Dims[7] = static_cast<std::int32_t>(names.size());
    header->Dims[0] = 1;
    if (!har::AllocMat7(header->HeadMat, har::HeaderMat7Dims(*header))) return Fail("out of memory");
    har::PStrVec elements;
    if (!har::AllocPStrVec(elements, static_cast<std::int64_t>(names.size()))) return Fail("out of memory");
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string name = names[i];
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        elements[i + 1] = name.substr(0, 12);
        header->HeadMat.values()[i] = std::stof(scores[i]);
    }
    header->RE.acdim = 1;
    header->RE.acdmkn = true;
    header->RE.RDelst.fill('u');
    if (auto st =
            har::StoreSetDetails2(*header, 1, "REG", static_cast<std::int64_t>(names.size()), &elements);
        !st)
        return Fail(st.message());

    har::HarFilePtr image;
    if (auto st = har::NewHarFile(image, "polytint_make_world_scores", "sample"); !st)
        return Fail(st.message());
    if (auto st = har::AddHeaderNil(image.get(), header); !st) return Fail(st.message());
    if (auto st = har::WriteHarFile(argv[3], "polytint_make_world_scores", "sample", *image); !st)
        return Fail(st.message());
    return 0;
}
