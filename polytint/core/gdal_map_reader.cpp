/*
 * Reads one polygon layer of any GDAL vector format into a tmap. Drivers are registered once per
 * process, and the set of vector extensions is built once from them. LoadGdalMapFile opens the
 * dataset with GDAL's messages silenced and picks a layer. It resolves the name and key fields,
 * then turns each feature's polygon rings into one region. Finally it fills namelines and a fixed
 * MIF header and calls PrepareMap.
 */
#include "gdal_map_reader.hpp"

#include "file_names.hpp"

#include <algorithm>
#include <cpl_error.h>
#include <cstring>
#include <gdal.h>
#include <gdal_priv.h>
#include <memory>
#include <mutex>
#include <ogrsf_frmts.h>
#include <set>
#include <sstream>

namespace polytint {
namespace {

void RegisterGdalDrivers() {
    static std::once_flag once;
    // call_once runs the registration a single time, even when several threads arrive first
    // together.
    std::call_once(once, [] { GDALAllRegister(); });
}

// GDAL reports problems through a process-wide handler that prints them; while we read, they are
// collected quietly and the last one becomes part of our message.
class QuietGdalErrors {
  public:
    // Resetting the last error makes CPLGetLastErrorMsg report only what this read caused; the
    // destructor pops the handler again, so handlers nest.
    QuietGdalErrors() {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdalErrors() { CPLPopErrorHandler(); }
    QuietGdalErrors(const QuietGdalErrors&) = delete;
    QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;
};

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string ExtensionOf(const std::string& file_name) {
    const auto slash = file_name.find_last_of('/');
    const auto dot = file_name.find_last_of('.');
    // There is no extension when there is no dot or the dot lies before the last slash: "a.b/c"
    // gives "", and "x.SHP" gives "shp".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return LowerAscii(file_name.substr(dot + 1));
}

const std::set<std::string>& GdalVectorExtensions() {
    // The set is built on the first call only, after registering the drivers, because an
    // unregistered GDAL lists no drivers.
    static const std::set<std::string> extensions = [] {
        RegisterGdalDrivers();
        std::set<std::string> found;
        for (int i = 0; i < GDALGetDriverCount(); ++i) {
            GDALDriverH driver = GDALGetDriver(i);
            if (GDALGetMetadataItem(driver, GDAL_DCAP_VECTOR, nullptr) == nullptr) continue;
            const char* listed = GDALGetMetadataItem(driver, GDAL_DMD_EXTENSIONS, nullptr);
            std::istringstream words(listed ? listed : "");
            for (std::string word; words >> word;)
                found.insert(LowerAscii(word));
        }
        // A GDAL driver lists these too; removing them keeps MIF/MID names with the MIF reader.
        found.erase("mif");
        found.erase("mid");
        return found;
    }();
    return extensions;
}

bool IsPolygonal(OGRwkbGeometryType type) {
    // wkbFlatten drops the Z and M flags, so 3D or measured polygons also count.
    switch (wkbFlatten(type)) {
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
    case wkbPolyhedralSurface:
    case wkbTIN:
        return true;
    default:
        return false;
    }
}

// The first layer declared polygonal; else the first of mixed or unknown geometry (GeoJSON declares
// no type), whose polygons are still drawn.
OGRLayer* ChoosePolygonLayer(GDALDataset& dataset) {
    OGRLayer* mixed = nullptr;
    for (int i = 0; i < dataset.GetLayerCount(); ++i) {
        OGRLayer* layer = dataset.GetLayer(i);
        if (layer == nullptr) continue;
        const OGRwkbGeometryType type = layer->GetGeomType();
        if (IsPolygonal(type)) return layer;
        const auto flat = wkbFlatten(type);
        // Point and line layers are never chosen; nullptr comes back when no layer is polygonal,
        // unknown or a collection.
        if (mixed == nullptr && (flat == wkbUnknown || flat == wkbGeometryCollection)) mixed = layer;
    }
    return mixed;
}

// Field index by exact name first, then as GDAL matches names (ignoring case); -1 when absent.
int FieldIndex(const OGRFeatureDefn& definition, const std::string& name) {
    for (int i = 0; i < definition.GetFieldCount(); ++i)
        if (name == definition.GetFieldDefn(i)->GetNameRef()) return i;
    return definition.GetFieldIndex(name.c_str());
}

int DefaultNameField(const OGRFeatureDefn& definition) {
    // The candidate loop is outermost, so "name" anywhere beats an earlier "NAME": with fields
    // NAME at 0 and name at 3, field 3 is chosen.
    for (const char* candidate : {"name", "NAME", "Name"})
        for (int i = 0; i < definition.GetFieldCount(); ++i)
            if (std::strcmp(definition.GetFieldDefn(i)->GetNameRef(), candidate) == 0) return i;
    for (int i = 0; i < definition.GetFieldCount(); ++i)
        if (definition.GetFieldDefn(i)->GetType() == OFTString) return i;
    return -1;
}

// The value as the MID line of a GDAL-written MIF pair holds it: strings in double quotes (inner ones
// doubled), numbers bare.
std::string MidValue(const OGRFeature& feature, int field, bool is_string) {
    const char* raw = feature.IsFieldSetAndNotNull(field) ? feature.GetFieldAsString(field) : "";
    // An unset or null number is written as an empty quoted value: null gives "\"\"", while 42
    // gives "42".
    if (!is_string) return *raw ? std::string(raw) : std::string("\"\"");
    std::string quoted = "\"";
    for (const char* c = raw; *c; ++c) {
        quoted += *c;
        // Inner quotes are doubled: a"b becomes "a""b".
        if (*c == '"') quoted += '"';
    }
    return quoted + '"';
}

std::string KeyValue(const OGRFeature& feature, int field) {
    // Unlike MidValue, the key is left unquoted, and unset or null gives an empty string.
    return feature.IsFieldSetAndNotNull(field) ? std::string(feature.GetFieldAsString(field)) : std::string();
}

void AddRings(const OGRPolygon& polygon, tregion& region, std::vector<OGRRawPoint>& buffer) {
    for (const OGRLinearRing* ring : polygon) {
        const int count = ring->getNumPoints();
        // The buffer is shared across rings so that it is not reallocated for each one. Every
        // ring, outer ring or hole, becomes its own tpoly with its points as stored.
        buffer.resize(static_cast<std::size_t>(std::max(count, 0)));
        if (count > 0) ring->getPoints(buffer.data());
        tpoly poly;
        poly.points.resize(buffer.size());
        std::transform(buffer.begin(), buffer.end(), poly.points.begin(), [](const OGRRawPoint& p) {
            return tmappoint{p.x, p.y};
        });
        region.polys.push_back(std::move(poly));
    }
}

// Adds every ring of the polygons within the geometry; points and lines add nothing.
void CollectRings(const OGRGeometry& geometry, tregion& region, std::vector<OGRRawPoint>& buffer) {
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPolygon:
        AddRings(*geometry.toPolygon(), region, buffer);
        break;
    case wkbMultiPolygon:
        for (const OGRPolygon* polygon : *geometry.toMultiPolygon())
            AddRings(*polygon, region, buffer);
        break;
    case wkbGeometryCollection:
        for (const OGRGeometry* part : *geometry.toGeometryCollection())
            CollectRings(*part, region, buffer);
        break;
    case wkbCurvePolygon:
    case wkbMultiSurface:
    case wkbPolyhedralSurface:
    case wkbTIN: {
        // getLinearGeometry gives an owned copy with curves replaced by line segments; recursing
        // on it then reaches the polygon cases, and a null result adds nothing.
        const std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
        if (linear) CollectRings(*linear, region, buffer);
        break;
    }
    default:
        break;
    }
}

} // namespace

bool IsGdalMapExtension(const std::string& file_name) {
    const std::string extension = ExtensionOf(file_name);
    // Returning here skips building the extension set and registering GDAL's drivers.
    if (extension.empty()) return false;
    return GdalVectorExtensions().count(extension) > 0;
}

bool IsGdalMapFileName(const std::string& file_name) {
    return IsGdalMapExtension(file_name) && FileExists(ResolveFileNameCase(file_name));
}

Status LoadGdalMapFile(const std::string& file_name, const MapFieldChoice& fields, tmap& map,
                       std::string& notice) {
    RegisterGdalDrivers();
    notice.clear();
    const QuietGdalErrors quiet;
    const GDALDatasetUniquePtr dataset(
        GDALDataset::Open(file_name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    if (!dataset) {
        const char* reason = CPLGetLastErrorMsg();
        // When GDAL left no message, a fixed reason takes its place.
        return Status::InputError(
            "Cannot open map file " + file_name + ": " +
            (reason && *reason ? std::string(reason) : std::string("not a map GDAL reads")));
    }
    OGRLayer* layer = ChoosePolygonLayer(*dataset);
    if (layer == nullptr) return Status::InputError("No polygon layer in map file " + file_name);
    const std::string layer_name = layer->GetName();
    const OGRFeatureDefn& definition = *layer->GetLayerDefn();
    auto no_field = [&](const std::string& name) {
        return Status::InputError("No field " + name + " in layer " + layer_name + " of map file " +
                                  file_name);
    };
    // Only a field asked for by name must exist; the default may be -1, and then regions are
    // numbered.
    const int name_field =
        fields.name_field.empty() ? DefaultNameField(definition) : FieldIndex(definition, fields.name_field);
    if (!fields.name_field.empty() && name_field < 0) return no_field(fields.name_field);
    const int key_field = fields.key_field.empty() ? -1 : FieldIndex(definition, fields.key_field);
    if (!fields.key_field.empty() && key_field < 0) return no_field(fields.key_field);
    const bool name_is_string =
        name_field >= 0 && definition.GetFieldDefn(name_field)->GetType() == OFTString;

    std::vector<OGRRawPoint> buffer;
    // Skipped features are counted too, so names follow layer position: the third feature is named
    // "3" even when the second was skipped.
    std::int64_t feature_number = 0;
    std::int64_t skipped = 0;
    layer->ResetReading();
    for (const auto& feature : *layer) {
        ++feature_number;
        const OGRGeometry* geometry = feature->GetGeometryRef();
        tregion region;
        // A missing or empty geometry yields no rings, and the feature is skipped.
        if (geometry != nullptr && !geometry->IsEmpty()) CollectRings(*geometry, region, buffer);
        if (region.polys.empty()) {
            ++skipped;
            continue;
        }
        region.regname =
            name_field >= 0 ? MidValue(*feature, name_field, name_is_string) : std::to_string(feature_number);
        if (key_field >= 0) region.regkey = KeyValue(*feature, key_field);
        // namelines gets each region's name in region order.
        map.namelines.push_back(region.regname);
        map.regions.push_back(std::move(region));
    }
    if (map.regions.empty())
        return Status::InputError("No polygons in layer " + layer_name + " of map file " + file_name);
    if (skipped > 0)
        notice = "Skipped " + std::to_string(skipped) + " features without polygons in layer " + layer_name +
                 " of map file " + file_name;
    // "Map save as" writes a MIF pair: give it the header of one holding a name column.
    map.headlines = {
        "Version 300", "Charset \"Neutral\"", "Delimiter \",\"", "Columns 1", "  name Char(254)", "Data", ""};
    // PrepareMap runs only after every region and the header are in place.
    PrepareMap(map);
    return Status::Ok();
}

} // namespace polytint
