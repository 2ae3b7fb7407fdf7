#include "qt_text_measurer.hpp"

#include <QFontMetrics>
#include <QString>

namespace polytint {

QFont ToQFont(const FontOp& font) {
    QFont qfont(QString::fromStdString(font.face));
    qfont.setPixelSize(std::max(1, FontPixelHeight(font.point_size)));
    qfont.setBold(font.bold);
    qfont.setKerning(false); // each character advances by its own width, as the EMF's advance array says
    return qfont;
}

TextMetrics QtTextMeasurer::Measure(const FontOp& font, std::u16string_view text) {
    if (!metrics_ || !(font == last_font_)) {
        metrics_.emplace(ToQFont(font));
        last_font_ = font;
    }
    const QFontMetrics& metrics = *metrics_;
    TextMetrics result;
    result.advances.reserve(text.size());
    std::int64_t total = 0; // a long name in a large font can be wider than 32 bits allow
    for (char16_t unit : text) {
        const std::int32_t advance = metrics.horizontalAdvance(QChar(unit));
        result.advances.push_back(advance);
        total += advance;
    }
    result.cx = SaturateToInt32(total);
    result.cy = metrics.height();
    return result;
}

} // namespace polytint
