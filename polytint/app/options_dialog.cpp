/*
 * Builds and runs the Options dialog, with one row of controls per option, placed by hand in pixel
 * sizes derived from an 11-pixel font height inside a scroll area limited by the screen height.
 * Edits go to a working copy (tmp_options_): ShowRow copies values into the controls, and ReadRows
 * copies them back. OK reads every row, checks the rules between options, and only then copies the
 * working set into the real options and applies it. Rows are numbered from 1 in option order; ct_
 * holds each row's main control and second_ holds its second box, which stays null for rows with
 * one box.
 */
#include "options_dialog.hpp"

#include "help_manual.hpp"
#include "number_format.hpp"
#include "text_encoding.hpp"
#include "user_interaction.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <cmath>

namespace polytint {
namespace {

// The layout is computed for 96 pixels per inch with an 8-point font: fh = 11 pixels. Qt scales logical
// pixels to the monitor itself.
constexpr int kFontPoints = 8;
constexpr int kFh = 11; // 8 points at 96 pixels per inch
constexpr int kMargin = 5;

// Rounds to the nearest integer, ties to even under the default rounding mode, so 2.5 gives 2 and
// 3.5 gives 4.
int RoundEven(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// With fh = 11 the sizes are: rows 13 (13.2), edit boxes 18 (17.6), narrow boxes 33, labels 220,
// wide boxes 330, minimum width 550 and buttons 25 (25.3) pixels.
const int kRowHeight = RoundEven(1.2 * kFh);
const int kEditHeight = RoundEven(1.6 * kFh);
const int kNarrowWidth = RoundEven(3.0 * kFh);
const int kLabelWidth = 20 * kFh;
const int kWideWidth = 30 * kFh;
const int kMinClientWidth = 50 * kFh;
const int kButtonHeight = RoundEven(2.3 * kFh);

QString FromBytes(const std::string& bytes) {
    // Option texts are stored as bytes. They go through DisplayUtf8 before Qt reads them as UTF-8.
    return QString::fromStdString(DisplayUtf8(bytes));
}

QFont DialogFont() {
    QFont font = QApplication::font("QMenu");
    const QStringList families = QFontDatabase::families();
    // The first of these faces that is installed is used. If none is installed, the menu font's
    // family stays.
    for (const char* face : {"Segoe UI", "Arial", "Calibri"}) {
        if (families.contains(face, Qt::CaseInsensitive)) {
            font.setFamily(face);
            break;
        }
    }
    // 8 points at 96 pixels per inch is 10.67 pixels, which rounds to 11 and matches kFh.
    font.setPixelSize(RoundEven(kFontPoints * 96.0 / 72.0));
    return font;
}

QColor ToQColor(TColor c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

QString IntegerCaption(const TEMFOption& option) {
    QString caption = FromBytes(option.OptDesc);
    // The first "(low..high" of the description names the range; the box accepts IntMin..IntMax.
    static const QRegularExpression range(R"(\(\s*([-+]?\d+)\s*\.\.\s*([-+]?\d+))");
    const QRegularExpressionMatch match = range.match(caption);
    if (!match.hasMatch()) return caption;
    // The high number is replaced first so that the start position of the low capture is still
    // right afterwards. "Width (1..99)" with IntMin 2 and IntMax 50 becomes "Width (2..50)".
    caption.replace(match.capturedStart(2), match.capturedLength(2), QString::number(option.IntMax));
    caption.replace(match.capturedStart(1), match.capturedLength(1), QString::number(option.IntMin));
    return caption;
}

TColor ToGrey(TColor colour) {
    // A plain average of the three channels: (10, 20, 40) gives 70/3 = 23.33, so the grey is 23.
    const int g = RoundEven((RedOf(colour) + GreenOf(colour) + BlueOf(colour)) / 3.0);
    return RGBColor(g, g, g);
}

ColourPanel::ColourPanel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    // Auto-fill paints the palette's Window colour, which SetColour changes, across the panel.
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
}

void ColourPanel::SetColour(TColor colour) {
    colour_ = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    setPalette(palette);
}

void ColourPanel::mousePressEvent(QMouseEvent* event) {
    // Only left presses count as a click; every press still reaches QFrame.
    if (event->button() == Qt::LeftButton) emit clicked();
    QFrame::mousePressEvent(event);
}

OptionsDialog::OptionsDialog(EmfOptions& options, UserInteraction& interaction, QWidget* parent)
    : QDialog(parent), options_(options), interaction_(interaction) {
    setWindowTitle("Options");
    setObjectName("OptForm");
    setFont(DialogFont());
    BuildRows();
}

void OptionsDialog::BuildRows() {
    // The dialog works on a copy, and options_ is left alone until OK passes every check.
    tmp_options_ = options_.Options;
    const int count = static_cast<int>(tmp_options_.size());
    // One slot per option, indexed by row number minus 1. second_ stays null except for rows with
    // two boxes.
    ct_.assign(static_cast<std::size_t>(count), nullptr);
    second_.assign(static_cast<std::size_t>(count), nullptr);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget;
    rows->setFont(font());
    // top is the y position of the next row; client_width grows to fit the widest row.
    int top = kMargin;
    int client_width = kMinClientWidth;
    for (int i = 1; i <= count; ++i) {
        const TEMFOption& option = tmp_options_[static_cast<std::size_t>(i - 1)];
        const QString desc = FromBytes(option.OptDesc);
        QWidget* first = nullptr;
        int label_left = 0;
        int label_height = kEditHeight;
        // The lambda captures top by reference, so each box is placed on the current row.
        auto make_edit = [&](int left, int width) {
            auto* edit = new QLineEdit(rows);
            edit->setGeometry(left, top, width, kEditHeight);
            return edit;
        };
        switch (option.OptType) {
        case TOptType::rxBool: {
            auto* box = new QCheckBox(desc, rows);
            // The style's check square may be taller than a text row; a shorter box cuts it off.
            box->setGeometry(kMargin, top, 30 * kFh, std::max(kRowHeight, box->sizeHint().height()));
            // i is captured by value, so each box reports its own row number.
            connect(box, &QCheckBox::clicked, this, [this, i] { CheckBox1Click(i); });
            first = box;
            break;
        }
        case TOptType::rxInt:
            first = make_edit(kMargin, kNarrowWidth);
            break;
        case TOptType::rxPos:
            first = make_edit(kMargin, kNarrowWidth);
            // Position rows get two narrow boxes 5 pixels apart. The label starts 10 pixels past
            // the second box, at 5 + 66 + 10 = 81.
            second_[static_cast<std::size_t>(i - 1)] = make_edit(kMargin + kNarrowWidth + 5, kNarrowWidth);
            label_left = kMargin + 2 * kNarrowWidth + 10;
            break;
        case TOptType::rxreal2:
            first = make_edit(kMargin, 2 * kNarrowWidth);
            second_[static_cast<std::size_t>(i - 1)] =
                make_edit(kMargin + 2 * kNarrowWidth + 5, 2 * kNarrowWidth);
            // Rows with two reals use double-width boxes, so the label starts at 5 + 4·33 + 10 =
            // 147.
            label_left = kMargin + 4 * kNarrowWidth + 10;
            break;
        case TOptType::rxString:
            first = make_edit(kMargin, kWideWidth);
            break;
        case TOptType::rxRGB: {
            auto* panel = new ColourPanel(rows);
            panel->setGeometry(kMargin, top, kNarrowWidth, kRowHeight);
            connect(panel, &ColourPanel::clicked, this, [this, i] { Panel1Click(i); });
            first = panel;
            // The colour panel is only a text row high, so its label uses the same height.
            label_height = kRowHeight;
            break;
        }
        }
        // Each main control is named after its option's key.
        first->setObjectName(QString::fromStdString(option.OptKey));
        ct_[static_cast<std::size_t>(i - 1)] = first;
        client_width = std::max(client_width, first->geometry().right() + 1 + kMargin);
        if (option.OptType != TOptType::rxBool) {
            // Rows with one box put the label 5 pixels to the right of the box. An integer box
            // spans x 5 to 37, so its label starts at 43.
            if (label_left == 0) label_left = first->geometry().right() + 1 + 5;
            auto* label = new QLabel(option.OptType == TOptType::rxInt ? IntegerCaption(option) : desc, rows);
            // The descriptions are long and fonts differ between systems: a label is never cut short.
            const int label_width = std::max(kLabelWidth, label->sizeHint().width());
            label->setGeometry(label_left, top, label_width, label_height);
            // The buddy lets the label pass keyboard focus to the row's control.
            label->setBuddy(first);
            client_width = std::max(client_width, label->geometry().right() + 1 + kMargin);
        }
        ShowRow(i);
        // The next row starts 2 pixels below the bottom of this row's main control.
        top = first->geometry().bottom() + 1 + 2;
    }
    // This runs only after every row exists, because it reads the AutoScale box and changes the
    // ScaleBounds row.
    UpdateScaleBoundsEnabled();
    // The row area has a fixed size, so a short scroll area scrolls instead of squeezing the rows.
    rows->setFixedSize(client_width, top);
    scroll_->setWidget(rows);

    ok_btn_ = new QPushButton("OK", this);
    cancel_btn_ = new QPushButton("Cancel", this);
    help_btn_ = new QPushButton("Help", this);
    default_btn_ = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload),
                                   "Set all options to default values", this);
    ok_btn_->setObjectName("OKBtn");
    cancel_btn_->setObjectName("CancelBtn");
    help_btn_->setObjectName("HelpBtn");
    default_btn_->setObjectName("DefaultBtn");
    ok_btn_->setDefault(true);
    connect(ok_btn_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(cancel_btn_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help_btn_, &QPushButton::clicked, this, [this] { interaction_.OpenHelp(kHelpOptions); });
    connect(default_btn_, &QPushButton::clicked, this, [this] { LoadDefaultsIntoDialog(); });

    const QFontMetrics metrics(font());
    const int glyph = default_btn_->iconSize().width();
    // The default button's width is the icon, a 5-pixel gap, the text width, and one font height
    // of padding on each side.
    const int default_width = glyph + 5 + metrics.horizontalAdvance(default_btn_->text()) + 2 * kFh;
    const int button_width = 7 * kFh;
    int left = kMargin;
    const int rows_height = top;
    int client_height = rows_height + kMargin + kButtonHeight + kMargin;
    // With no parent, the primary screen sets the limit. With no screen at all, the limit equals
    // the full height, so nothing scrolls.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // 1080 available pixels give a limit of 972, so a dialog 1200 pixels tall is cut to 972 and
    // scrolls.
    const int limit = screen ? RoundEven(0.9 * screen->availableGeometry().height()) : client_height;
    const bool scrolled = client_height > limit;
    if (scrolled) client_height = limit;
    const int scroll_height = client_height - (kMargin + kButtonHeight + kMargin);
    // Only a dialog that scrolls makes room for the vertical scroll bar beside the rows.
    const int scrollbar = scrolled ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    scroll_->setGeometry(0, 0, client_width + scrollbar, scroll_height);
    const int button_top = scroll_height + kMargin;
    // OK, Cancel and Help go from left to right, each 77 pixels wide with 5 pixels between them,
    // and the default button follows.
    for (QPushButton* button : {ok_btn_, cancel_btn_, help_btn_}) {
        button->setGeometry(left, button_top, button_width, kButtonHeight);
        left += button_width + kMargin;
    }
    default_btn_->setGeometry(left, button_top, default_width, kButtonHeight);
    // The width fits both the rows and the button line. The width is fixed, while the height can
    // only grow from here.
    const int width = std::max(client_width + scrollbar, default_btn_->geometry().right() + 1 + kMargin);
    setFixedWidth(width);
    setMinimumHeight(client_height);
    resize(width, client_height);
}

QWidget* OptionsDialog::RowControl(int number) const {
    // Rows are numbered from 1; a number out of range gives null.
    if (number < 1 || number > static_cast<int>(ct_.size())) return nullptr;
    return ct_[static_cast<std::size_t>(number - 1)];
}

QLineEdit* OptionsDialog::SecondBox(int number) const {
    if (number < 1 || number > static_cast<int>(second_.size())) return nullptr;
    return second_[static_cast<std::size_t>(number - 1)];
}

void OptionsDialog::ShowRow(int number) {
    // The number must be in range, because tmp_options_ is indexed without a check. The casts rely
    // on the control type BuildRows chose for each option type.
    const TEMFOption& option = tmp_options_[static_cast<std::size_t>(number - 1)];
    QWidget* first = RowControl(number);
    QLineEdit* second = SecondBox(number);
    switch (option.OptType) {
    case TOptType::rxBool:
        static_cast<QCheckBox*>(first)->setChecked(option.OptBool);
        break;
    case TOptType::rxInt:
        static_cast<QLineEdit*>(first)->setText(QString::number(option.OptInt));
        break;
    case TOptType::rxPos:
        static_cast<QLineEdit*>(first)->setText(QString::number(option.OptPos.FromLeft));
        second->setText(QString::number(option.OptPos.FromTop));
        break;
    case TOptType::rxRGB:
        static_cast<ColourPanel*>(first)->SetColour(option.OptColor);
        break;
    case TOptType::rxString:
        static_cast<QLineEdit*>(first)->setText(FromBytes(option.OptString));
        break;
    case TOptType::rxreal2:
        static_cast<QLineEdit*>(first)->setText(QString::fromStdString(FormatOptReal(option.OptReal2.r1)));
        second->setText(QString::fromStdString(FormatOptReal(option.OptReal2.r2)));
        break;
    }
}

void OptionsDialog::UpdateScaleBoundsEnabled() {
    const int auto_scale = options_.FindOption("AutoScale");
    const int bounds = options_.FindOption("ScaleBounds");
    // FindOption gives a number below 1 for a missing option; if either option is missing, nothing
    // is enabled or disabled.
    if (auto_scale < 1 || bounds < 1) return;
    // The bounds boxes can be edited only while the automatic scale box is unticked.
    const bool enabled = !static_cast<QCheckBox*>(RowControl(auto_scale))->isChecked();
    RowControl(bounds)->setEnabled(enabled);
    if (QLineEdit* second = SecondBox(bounds)) second->setEnabled(enabled);
}

void OptionsDialog::CheckBox1Click(int number) {
    // Only the AutoScale box has a rule here; other boxes are read later by ReadRows.
    if (number != options_.FindOption("AutoScale")) return;
    auto* box = static_cast<QCheckBox*>(RowControl(number));
    if (!box->isChecked()) {
        const auto answer = interaction_.AskOkCancel(
            this, "Please click the help button below before deselecting this option", kHelpAutoScale);
        // Unticking needs the user to confirm. Any answer other than OK ticks the box again.
        if (answer != Answer::Ok) box->setChecked(true);
    }
    UpdateScaleBoundsEnabled();
}

void OptionsDialog::Panel1Click(int number) {
    auto* panel = static_cast<ColourPanel*>(RowControl(number));
    const TColor current = panel->Colour();
    const auto chosen = interaction_.ChooseColor(this, ToQColor(current));
    if (!chosen) return;
    TColor colour = RGBColor(chosen->red(), chosen->green(), chosen->blue());
    const std::string& key = tmp_options_[static_cast<std::size_t>(number - 1)].OptKey;
    // For keys that contain "Grey" after their first character, the chosen colour is turned to
    // grey before it is shown.
    if (key.find("Grey", 1) != std::string::npos) colour = ToGrey(colour);
    panel->SetColour(colour);
}

void OptionsDialog::LoadDefaultsIntoDialog() {
    // The defaults replace only the working copy; OK or Cancel still decides whether they are
    // kept.
    tmp_options_ = options_.DefOptions;
    for (int i = 1; i <= static_cast<int>(tmp_options_.size()); ++i)
        ShowRow(i);
    UpdateScaleBoundsEnabled();
}

void OptionsDialog::Error(const QString& text, int help_topic) {
    interaction_.ShowError(this, text, help_topic);
}

bool OptionsDialog::ReadIntField(QLineEdit* box, const TEMFOption& option, int min, int max,
                                 std::int32_t& value) {
    // Each message starts with the option's description on a line of its own.
    const QString caption = FromBytes(option.OptDesc) + "\r\n";
    const std::string text = box->text().trimmed().toStdString();
    std::int32_t parsed = 0;
    if (!ParseInt32(text, parsed)) {
        Error(caption + "Enter an integer !");
        box->setFocus();
        return false;
    }
    // A value out of range is clamped in the box but still rejected, so the user sees the
    // corrected value before pressing OK again. 150 with a maximum of 100 becomes 100.
    if (parsed > max || parsed < min) {
        box->setText(QString::number(parsed > max ? max : min));
        Error(caption + "Integer out of range..adjusted automatically!");
        box->setFocus();
        return false;
    }
    // value is written only on success, so a failed read leaves the option as it was.
    value = parsed;
    return true;
}

bool OptionsDialog::ReadRealField(QLineEdit* box, const TEMFOption& option, double& value) {
    // "." is passed as the decimal mark, whatever the locale.
    if (!ParseRealLiteral(box->text().trimmed().toStdString(), '.', value)) {
        Error(FromBytes(option.OptDesc) + "\r\nEnter a number !");
        box->setFocus();
        return false;
    }
    return true;
}

bool OptionsDialog::ReadRows() {
    // Reading stops at the first bad row, with focus on its box. Earlier rows are already updated,
    // but only in the working copy.
    for (int i = 1; i <= static_cast<int>(tmp_options_.size()); ++i) {
        TEMFOption& option = tmp_options_[static_cast<std::size_t>(i - 1)];
        QWidget* first = RowControl(i);
        switch (option.OptType) {
        case TOptType::rxInt:
            if (!ReadIntField(static_cast<QLineEdit*>(first), option, option.IntMin, option.IntMax,
                              option.OptInt))
                return false;
            break;
        case TOptType::rxBool:
            option.OptBool = static_cast<QCheckBox*>(first)->isChecked();
            break;
        case TOptType::rxRGB:
            option.OptColor = static_cast<ColourPanel*>(first)->Colour();
            break;
        case TOptType::rxPos: {
            std::int32_t left = 0;
            std::int32_t top = 0;
            // Positions are bounded 0..100 whatever the option's own limits, so they fit the
            // uint8_t fields.
            if (!ReadIntField(static_cast<QLineEdit*>(first), option, 0, 100, left)) return false;
            if (!ReadIntField(SecondBox(i), option, 0, 100, top)) return false;
            option.OptPos.FromLeft = static_cast<std::uint8_t>(left);
            option.OptPos.FromTop = static_cast<std::uint8_t>(top);
            break;
        }
        case TOptType::rxString:
            option.OptString = static_cast<QLineEdit*>(first)->text().trimmed().toStdString();
            break;
        case TOptType::rxreal2:
            if (!ReadRealField(static_cast<QLineEdit*>(first), option, option.OptReal2.r1)) return false;
            if (!ReadRealField(SecondBox(i), option, option.OptReal2.r2)) return false;
            break;
        }
    }
    return true;
}

const TEMFOption* OptionsDialog::Tmp(std::string_view key) const {
    // The number comes from the live options and indexes the working copy; the result is null when
    // the key is unknown.
    const int number = options_.FindOption(key);
    return number < 1 ? nullptr : &tmp_options_[static_cast<std::size_t>(number - 1)];
}

const TEMFOption* OptionsDialog::Before(std::string_view key) const {
    const int number = options_.FindOption(key);
    return number < 1 ? nullptr : &options_.option(number);
}

bool OptionsDialog::TmpBool(std::string_view key) const {
    const TEMFOption* option = Tmp(key);
    // A missing option counts as false.
    return option && option->OptBool;
}

bool OptionsDialog::BeforeBool(std::string_view key) const {
    const TEMFOption* option = Before(key);
    return option && option->OptBool;
}

bool OptionsDialog::CheckRules() {
    // Each bool adds 0 or 1, so shown counts how many of the four displays at region centres are
    // turned on.
    const int shown =
        TmpBool("NumberRegions") + TmpBool("DotCentroids") + TmpBool("ShowScores") + TmpBool("ShowNames");
    if (shown > 1) {
        Error("You should choose to have ONE or NONE of\r\nnames, numbers, scores or dots\r\nshown at region "
              "centres.\r\nYou chose more than one.",
              kHelpOptions);
        return false;
    }
    const QString both =
        "You cannot enable the following two options at the same time:\r\nTreat scores as RGB integers\r\n";
    // RGB scores rule out three other options, and the first conflict found is the one reported.
    if (TmpBool("RGBScores")) {
        if (TmpBool("AutoScale")) {
            Error(both + "Use automatic color scale", kHelpOptions);
            return false;
        }
        if (TmpBool("ShowLegend")) {
            Error(both + "Show color key for scores", kHelpOptions);
            return false;
        }
        if (TmpBool("OrdinalShades")) {
            Error(both + "Shade regions according to rank", kHelpOptions);
            return false;
        }
        // This warning does not stop OK, and it appears only when RGB scores has just been turned
        // on.
        if (!BeforeBool("RGBScores"))
            interaction_.ShowWarning(
                this,
                "You enabled the advanced option:\r\nTreat scores as RGB integers\r\nPlease use "
                "Help to be sure you know what that does!",
                kHelpRgbScores);
    }
    // This is a warning only, shown when automatic scaling goes from on to off.
    if (BeforeBool("AutoScale") && !TmpBool("AutoScale"))
        interaction_.ShowWarning(
            this,
            "You disabled the usual option:\r\nUse automatic color scale\r\nPlease use Help to "
            "be sure you know what will happen!",
            kHelpAutoScale);
    // Shading by rank needs automatic scaling; this is an error, not a warning.
    if (TmpBool("OrdinalShades") && !TmpBool("AutoScale")) {
        Error(
            "The option:\r\nUse automatic color scale\r\nmust be selected if you choose the option\r\nShade "
            "regions according to rank",
            kHelpOptions);
        return false;
    }
    // The manual bounds matter only when neither automatic scaling nor RGB scores is on. Min must
    // be strictly below max, so 5 and 5 fail, and so does a NaN.
    if (!TmpBool("AutoScale") && !TmpBool("RGBScores")) {
        const TEMFOption* bounds = Tmp("ScaleBounds");
        if (bounds && !(bounds->OptReal2.r1 < bounds->OptReal2.r2)) {
            Error("The option:\r\nMin and max for color scale (if not automatic)\r\nis set so that Min is "
                  "NOT less "
                  "than Max !!\r\nPlease fix it.",
                  kHelpOptions);
            return false;
        }
    }
    return true;
}

void OptionsDialog::OKBtnClick() {
    // Nothing changes unless every row reads and every rule passes; a failure keeps the dialog
    // open.
    if (!ReadRows() || !CheckRules()) return;
    options_.Options = tmp_options_;
    // The options are applied only after the working set has been copied in, so ApplyAllOptions
    // sees the new values.
    options_.ApplyAllOptions();
    accept();
}

} // namespace polytint
