#pragma once
// Small maps written through GDAL by the tests themselves, in any format GDAL writes.
#include <string>
#include <vector>

namespace polytint::test {

struct TestFeature {
    std::string name; // the "name" field; the "code" field is the feature's number times 10
    std::string wkt;  // geometry as WKT; empty for a feature without geometry
};

// Writes one layer "regions" of `geometry_type` (an OGRwkbGeometryType) with the fields name (string)
// and code (integer) through the GDAL driver `driver`. False when GDAL refuses.
bool WriteGdalMap(const std::string& driver, const std::string& file_name, int geometry_type,
                  const std::vector<TestFeature>& features);

} // namespace polytint::test
