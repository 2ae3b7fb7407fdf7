#pragma once
// Text measuring with Qt's font metrics. "Arial" resolves to the metric-compatible Liberation Sans.
// Needs a QGuiApplication (any platform, offscreen included).
#include "picture.hpp"

#include <QFont>
#include <QFontMetrics>
#include <optional>

namespace polytint {

// The QFont a FontOp stands for: face, pixel height at 96 dots per inch, weight.
QFont ToQFont(const FontOp& font);

class QtTextMeasurer final : public TextMeasurer {
  public:
    TextMetrics Measure(const FontOp& font, std::u16string_view text) override;

  private:
    // A picture measures thousands of labels in one font: keep the metrics of the last one.
    FontOp last_font_;
    std::optional<QFontMetrics> metrics_;
};

} // namespace polytint
