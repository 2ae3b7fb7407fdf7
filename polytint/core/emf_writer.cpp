/*
 * Renders a Picture's drawing operations as an EMF file through libUEMF. EmfBuilder collects the
 * records in a memory stream. BuildEmf writes a header and the initial device state, then turns
 * each operation into records. Pen, brush and font changes each create a new object, select it and
 * delete the one before it, so one object of each kind is selected at a time. Any record that
 * cannot be built clears the builder's ok flag, which ends the loop and yields no bytes.
 * WriteEmfFile then reports a write error; otherwise the bytes go to disk in one write.
 */
#include "emf_writer.hpp"

#include "file_names.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>

extern "C" {
#include <uemf.h>
}

namespace polytint {
namespace {

// Device units are pixels at this resolution; the header's frame is converted from them to
// hundredths of a millimetre.
constexpr int kDpi = 96;
// Reference device: a 96-dpi screen whose size in millimetres is exact (1920 px = 508 mm).
constexpr std::int32_t kDevicePixelsX = 1920, kDevicePixelsY = 1440;
constexpr std::int32_t kDeviceMillimetresX = 508, kDeviceMillimetresY = 381;

// The TColor's lowest byte becomes the first component, the next two follow, and the top byte is
// dropped.
U_COLORREF Colour(TColor c) {
    return colorref3_set(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                         static_cast<uint8_t>((c >> 16) & 0xFF));
}

U_RECTL Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    U_RECTL r;
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    return r;
}

// Clamps 64-bit sums into the 32-bit range of EMF coordinates rather than letting them wrap.
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Builds the metafile in memory. libUEMF only writes to a file it opens itself, so its stream is
// swapped for a memory stream: the bytes then go to disk through the one safe file replacement, which
// checks every write.
class EmfBuilder {
  public:
    bool Start() {
        // emf_start needs a file name, so it is handed /dev/null. That file is closed at once and
        // replaced by the memory stream.
        if (emf_start("/dev/null", 1 << 20, 1 << 18, &track_) != 0) return false;
        std::fclose(track_->fp);
        track_->fp = open_memstream(&memory_, &memory_size_);
        if (track_->fp == nullptr) return false;
        if (htable_create(128, 128, &handles_) != 0) return false;
        return true;
    }
    ~EmfBuilder() {
        // Closing the memory stream finalises memory_, which is freed last, after the libUEMF
        // structures.
        if (track_ && track_->fp) std::fclose(track_->fp);
        if (track_) emf_free(&track_);
        if (handles_) htable_free(&handles_);
        std::free(memory_);
    }
    EmfBuilder() = default;
    EmfBuilder(const EmfBuilder&) = delete;
    EmfBuilder& operator=(const EmfBuilder&) = delete;

    // Takes over the malloc'd record.
    bool Append(char* record) {
        // A null record means its builder failed; once ok_ is false it never becomes true again.
        if (record == nullptr) return ok_ = false;
        // U_REC_FREE hands the record to libUEMF, so the caller must not free it.
        if (emf_append(reinterpret_cast<U_ENHMETARECORD*>(record), track_, U_REC_FREE) != 0) ok_ = false;
        return ok_;
    }

    // Selects a new object and deletes the one it replaces.
    void Replace(std::uint32_t& current, std::uint32_t created) {
        // The new object is selected first, so the old one is no longer selected when it is
        // deleted. A current of 0 means nothing of that kind has been created yet.
        Append(selectobject_set(created, handles_));
        if (current != 0) Append(deleteobject_set(&current, handles_));
        current = created;
    }

    // The finished metafile's bytes, valid while the builder lives; empty on failure.
    std::string_view Finish() {
        Append(U_EMREOF_set(0, nullptr, track_));
        if (!ok_ || emf_finish(track_, handles_) != 0) return {};
        return std::string_view(memory_, memory_size_);
    }

    EMFHANDLES* handles() { return handles_; }
    bool ok() const { return ok_; }

  private:
    EMFTRACK* track_ = nullptr;
    EMFHANDLES* handles_ = nullptr;
    char* memory_ = nullptr;
    std::size_t memory_size_ = 0;
    bool ok_ = true;
};

void WritePen(EmfBuilder& emf, std::uint32_t& current, const PenOp& pen) {
    std::uint32_t handle = 0;
    // A negative width is treated as 0.
    const std::int32_t width = std::max(pen.width, 0);
    if (!pen.visible || width == 0) {
        // Width 0 is the device's thinnest line: a cosmetic hairline.
        U_POINT w;
        w.x = 0;
        w.y = 0;
        emf.Append(createpen_set(&handle, emf.handles(),
                                 logpen_set(pen.visible ? U_PS_SOLID : U_PS_NULL, w, Colour(pen.color))));
    } else {
        // Geometric pens keep their width in every reader; cosmetic ones may be drawn 1 pixel wide.
        std::unique_ptr<U_EXTLOGPEN, decltype(&std::free)> elp(
            extlogpen_set(U_PS_GEOMETRIC | U_PS_SOLID | U_PS_ENDCAP_ROUND | U_PS_JOIN_ROUND,
                          static_cast<uint32_t>(width), U_BS_SOLID, Colour(pen.color), 0, 0, nullptr),
            &std::free);
        if (!elp) {
            // Marks the builder as failed without selecting anything.
            emf.Append(nullptr);
            return;
        }
        emf.Append(extcreatepen_set(&handle, emf.handles(), nullptr, 0, nullptr, elp.get()));
    }
    emf.Replace(current, handle);
}

void WriteBrush(EmfBuilder& emf, std::uint32_t& current, const BrushOp& brush) {
    std::uint32_t handle = 0;
    emf.Append(createbrushindirect_set(
        &handle, emf.handles(), logbrush_set(brush.solid ? U_BS_SOLID : U_BS_NULL, Colour(brush.color), 0)));
    emf.Replace(current, handle);
    // A solid brush makes text backgrounds opaque in its colour; a clear one leaves them transparent.
    emf.Append(U_EMRSETBKMODE_set(brush.solid ? U_OPAQUE : U_TRANSPARENT));
    if (brush.solid) emf.Append(U_EMRSETBKCOLOR_set(Colour(brush.color)));
}

void WriteFont(EmfBuilder& emf, std::uint32_t& current, const FontOp& font) {
    std::uint16_t face[U_LF_FACESIZE] = {};
    // Each byte of the face name becomes one UTF-16 unit. At most U_LF_FACESIZE - 1 units are
    // copied, so the array keeps a terminating zero.
    for (std::size_t i = 0; i < font.face.size() && i + 1 < U_LF_FACESIZE; ++i)
        face[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(font.face[i]));
    const U_LOGFONT logfont =
        logfont_set(-FontPixelHeight(font.point_size), 0, 0, 0, font.bold ? U_FW_BOLD : U_FW_NORMAL, 0, 0, 0,
                    U_DEFAULT_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS, U_DEFAULT_QUALITY,
                    U_DEFAULT_PITCH | U_FF_SWISS, face);
    std::uint32_t handle = 0;
    // The third argument is the plain LOGFONTW form; the fourth would be read as the far larger
    // LOGFONT_PANOSE record, past the end of `logfont`.
    emf.Append(
        extcreatefontindirectw_set(&handle, emf.handles(), reinterpret_cast<const char*>(&logfont), nullptr));
    emf.Replace(current, handle);
}

void WritePolygon(EmfBuilder& emf, const PolygonOp& polygon) {
    if (polygon.points.empty()) return;
    std::int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const auto& p : polygon.points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    const U_RECTL bounds = Rect(left, top, right, bottom);
    const auto count = static_cast<uint32_t>(polygon.points.size());
    // All points go into the smaller 16-bit record when every coordinate fits, otherwise into the
    // 32-bit one.
    const bool fits16 = left >= INT16_MIN && right <= INT16_MAX && top >= INT16_MIN && bottom <= INT16_MAX;
    if (fits16) {
        std::vector<U_POINT16> points(polygon.points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = point16_set(static_cast<int16_t>(polygon.points[i].x),
                                    static_cast<int16_t>(polygon.points[i].y));
        emf.Append(U_EMRPOLYGON16_set(bounds, count, points.data()));
    } else {
        std::vector<U_POINTL> points(polygon.points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            points[i] = point32_set(polygon.points[i].x, polygon.points[i].y);
        emf.Append(U_EMRPOLYGON_set(bounds, count, points.data()));
    }
}

void WriteText(EmfBuilder& emf, const TextOutOp& text) {
    if (text.text.empty()) return;
    // One UTF-16 unit per char of the text.
    std::vector<uint16_t> units(text.text.begin(), text.text.end());
    std::vector<uint32_t> dx(units.size(), 0);
    std::int64_t width = 0;
    // A negative advance counts as 0, and a character without an advance gets 0. Their sum is the
    // text's width.
    for (std::size_t i = 0; i < dx.size() && i < text.advances.size(); ++i) {
        dx[i] = static_cast<uint32_t>(std::max(text.advances[i], 0));
        width += dx[i];
    }
    U_POINTL reference = point32_set(text.x, text.y);
    std::unique_ptr<char, decltype(&std::free)> emrtext(
        emrtext_set(reference, static_cast<U_NUM_STR>(units.size()), 2, units.data(), U_ETO_NONE,
                    Rect(0, 0, -1, -1), dx.data()),
        &std::free);
    if (!emrtext) {
        emf.Append(nullptr);
        return;
    }
    // The bounds run from the reference point by the summed width and the text height. Text "AB"
    // at x = 10 with advances 7 and 8 ends at right = 25.
    const U_RECTL bounds = Rect(text.x, text.y, Saturate(std::int64_t{text.x} + width),
                                Saturate(std::int64_t{text.y} + text.height));
    emf.Append(U_EMREXTTEXTOUTW_set(bounds, U_GM_COMPATIBLE, 1.0f, 1.0f,
                                    reinterpret_cast<PU_EMRTEXT>(emrtext.get())));
}

// The picture as EMF bytes, copied out of the builder; empty when it cannot be built.
std::string BuildEmf(const Picture& picture) {
    EmfBuilder emf;
    if (!emf.Start()) return {};
    // Sizes below 1 are raised to 1, so the inclusive bounds are never inverted.
    const std::int32_t w = std::max(picture.width, 1), h = std::max(picture.height, 1);
    const U_RECTL bounds = Rect(0, 0, w - 1, h - 1);
    const U_RECTL frame =
        Rect(0, 0, Saturate(std::int64_t{w} * 2540 / kDpi), Saturate(std::int64_t{h} * 2540 / kDpi));
    emf.Append(U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, sizel_set(kDevicePixelsX, kDevicePixelsY),
                               sizel_set(kDeviceMillimetresX, kDeviceMillimetresY), 0));
    // Initial state: one unit per pixel, text anchored at its top left, black text, alternate
    // filling and a transparent background until a solid brush arrives.
    emf.Append(U_EMRSETMAPMODE_set(U_MM_TEXT));
    emf.Append(U_EMRSETTEXTALIGN_set(U_TA_TOP | U_TA_LEFT));
    emf.Append(U_EMRSETTEXTCOLOR_set(Colour(0)));
    emf.Append(U_EMRSETPOLYFILLMODE_set(U_ALTERNATE));
    emf.Append(U_EMRSETBKMODE_set(U_TRANSPARENT));

    // Handles of the currently selected pen, brush and font; 0 until the first of each kind.
    std::uint32_t pen = 0, brush = 0, font = 0;
    for (const auto& op : picture.ops) {
        // Stops at the first failed record; Finish then returns nothing.
        if (!emf.ok()) break;
        std::visit(
            [&](const auto& o) {
                using T = std::decay_t<decltype(o)>;
                if constexpr (std::is_same_v<T, PenOp>)
                    WritePen(emf, pen, o);
                else if constexpr (std::is_same_v<T, BrushOp>)
                    WriteBrush(emf, brush, o);
                else if constexpr (std::is_same_v<T, FontOp>)
                    WriteFont(emf, font, o);
                else if constexpr (std::is_same_v<T, RectangleOp>)
                    emf.Append(U_EMRRECTANGLE_set(Rect(o.x1, o.y1, o.x2, o.y2)));
                else if constexpr (std::is_same_v<T, EllipseOp>)
                    emf.Append(U_EMRELLIPSE_set(Rect(o.x1, o.y1, o.x2, o.y2)));
                else if constexpr (std::is_same_v<T, PolygonOp>)
                    WritePolygon(emf, o);
                else if constexpr (std::is_same_v<T, TextOutOp>)
                    WriteText(emf, o);
            },
            op);
    }
    // The bytes are copied out before the builder, which owns them, is destroyed.
    return std::string(emf.Finish());
}

} // namespace

Status WriteEmfFile(const Picture& picture, const std::string& file_name) {
    const std::string bytes = BuildEmf(picture);
    // An empty result stands for any failure to build the metafile, reported without a reason.
    if (bytes.empty()) return Status::WriteError("Cannot write file " + file_name);
    return WriteWholeFile(file_name, bytes);
}

} // namespace polytint
