#include "har_read_v3.hpp"

namespace har {
namespace {
Status NotYet(std::string_view routine) {
    return Status::error("V3 headers cannot be read by this version").tag(routine);
}
} // namespace

Status ReadHAV3Info(RecordFile&, bool, HeaderRec&) { return NotYet("ReadHAV3Info"); }
Status GetHeaderDetailsV3(RecordFile&, bool, HeaderRec&) { return NotYet("GetHeaderDetails"); }
Status ReadHeaderDataV3(RecordFile&, bool, HeaderRec& header) {
    return NotYet("ReadHeaderData:" + header.Name);
}
Status GetHarStringsV3(RecordFile&, PStrVec&, std::int64_t, std::int32_t, bool) {
    return NotYet("GetHarStrings");
}

} // namespace har
