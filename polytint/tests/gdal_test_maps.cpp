/*
 * Writes a one-layer test map through a named GDAL driver. WriteGdalMap registers the drivers and
 * silences GDAL's error output around WriteLayer. WriteLayer creates the dataset, a layer
 * "regions" with a string field "name" and an integer field "code", and one feature per
 * TestFeature. Any step GDAL refuses makes the result false. The dataset is closed when its unique
 * pointer goes out of scope, before WriteGdalMap returns.
 */
#include "gdal_test_maps.hpp"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace polytint::test {
namespace {

bool WriteLayer(const std::string& driver_name, const std::string& file_name, int geometry_type,
                const std::vector<TestFeature>& features) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driver_name.c_str());
    if (driver == nullptr) return false;
    // Zero sizes and GDT_Unknown, because only a vector layer is written and no raster bands.
    GDALDatasetUniquePtr dataset(driver->Create(file_name.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!dataset) return false;
    OGRLayer* layer =
        dataset->CreateLayer("regions", nullptr, static_cast<OGRwkbGeometryType>(geometry_type), nullptr);
    if (layer == nullptr) return false;
    OGRFieldDefn name("name", OFTString);
    OGRFieldDefn code("code", OFTInteger);
    if (layer->CreateField(&name) != OGRERR_NONE || layer->CreateField(&code) != OGRERR_NONE) return false;
    int number = 0;
    for (const auto& feature : features) {
        OGRFeature row(layer->GetLayerDefn());
        row.SetField("name", feature.name.c_str());
        // The counter is incremented before multiplying, so the first feature's code is 10, then
        // 20 and 30.
        row.SetField("code", ++number * 10);
        // An empty WKT leaves the feature without geometry, which the tests use for a feature with
        // nothing to draw.
        if (!feature.wkt.empty()) {
            OGRGeometry* geometry = nullptr;
            if (OGRGeometryFactory::createFromWkt(feature.wkt.c_str(), nullptr, &geometry) != OGRERR_NONE)
                return false;
            // The feature takes ownership of the parsed geometry.
            row.SetGeometryDirectly(geometry);
        }
        if (layer->CreateFeature(&row) != OGRERR_NONE) return false;
    }
    return true;
}

} // namespace

bool WriteGdalMap(const std::string& driver_name, const std::string& file_name, int geometry_type,
                  const std::vector<TestFeature>& features) {
    GDALAllRegister();
    // Layers of mixed or unconforming geometry are what some tests want; GDAL's warnings about them
    // are not news.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    const bool written = WriteLayer(driver_name, file_name, geometry_type, features);
    CPLPopErrorHandler();
    return written;
}

} // namespace polytint::test
