// The options dialog: field validation, the consistency rules in order, colours, defaults, Cancel.
#include "options_dialog.hpp"
#include "window_test_support.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace polytint;
using namespace polytint::testing;

namespace {

// One edit to a row: a check box state ("on"/"off") or the texts of its edit boxes.
struct Edit {
    // Used only for check-box rows: "on" ticks the box, and any other text unticks it.
    QString key;
    QString first;
    // A null QString, written {} in the data, leaves the second box untouched.
    QString second;
};

// FindOption gives the 1-based row number, and Apply treats a result of 0 or less as an unknown
// key.
int Number(const EmfOptions& options, const QString& key) {
    return options.FindOption(key.toStdString());
}

// Rows that are not check boxes are treated as edit rows, so every key in the data must name a
// check-box or edit row.
void Apply(OptionsDialog& dialog, const EmfOptions& options, const QList<Edit>& edits) {
    for (const Edit& edit : edits) {
        const int number = Number(options, edit.key);
        QVERIFY2(number > 0, qPrintable(edit.key));
        QWidget* control = dialog.RowControl(number);
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->setChecked(edit.first == "on");
        } else {
            qobject_cast<QLineEdit*>(control)->setText(edit.first);
            if (!edit.second.isNull()) dialog.SecondBox(number)->setText(edit.second);
        }
    }
}

} // namespace

// This lets QTest columns and QFETCH carry lists of edits.
Q_DECLARE_METATYPE(QList<Edit>)

class OptionsDialogTest : public QObject {
    Q_OBJECT
  private slots:
    void buildsOneRowPerOption();
    void validation_data();
    void validation();
    void outOfRangeIsAdjustedThenAccepted();
    void autoScaleUntickAsksAndEnablesBounds();
    void coloursAndGreys();
    void defaultsAndCancel();
};

void OptionsDialogTest::buildsOneRowPerOption() {
    EmfOptions options;
    ScriptedInteraction user;
    OptionsDialog dialog(options, user, nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Options"));
    for (int i = 1; i <= options.NumOptions(); ++i)
        QVERIFY(dialog.RowControl(i));
    // The defaults are checked in the controls: FontSize 6, LegendPos second box 80, and
    // ScaleBounds first box 1.
    QCOMPARE(qobject_cast<QLineEdit*>(dialog.RowControl(Number(options, "FontSize")))->text(), QString("6"));
    QCOMPARE(dialog.SecondBox(Number(options, "LegendPos"))->text(), QString("80"));
    QCOMPARE(qobject_cast<QLineEdit*>(dialog.RowControl(Number(options, "ScaleBounds")))->text(),
             QString("1"));
    QVERIFY(!dialog.RowControl(Number(options, "ScaleBounds"))->isEnabled()); // AutoScale is on
    QCOMPARE(qobject_cast<QCheckBox*>(dialog.RowControl(Number(options, "ShowLegend")))->text(),
             QString("Show color key for scores"));
    // The dialog is capped at 90% of the screen's available height.
    QVERIFY(dialog.height() <= qRound(0.9 * QGuiApplication::primaryScreen()->availableGeometry().height()));
    QCOMPARE(dialog.DefaultButton()->text(), QString("Set all options to default values"));

    // Each check box is tall enough for its square.
    auto* legend = qobject_cast<QCheckBox*>(dialog.RowControl(Number(options, "ShowLegend")));
    QVERIFY(legend->height() >= legend->sizeHint().height());
    // An integer row's label names the range its box accepts; messages keep the description.
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() == dialog.RowControl(Number(options, "FontSize"))) labels << label->text();
    // Exactly one label has the FontSize box as buddy. Its text shows the box's range 1..20,
    // although the description says 4..10, as the message at 480 shows.
    QCOMPARE(labels, QStringList{"Font Size (1..20)"});
    // These two captions have range text beyond the plain "(a..b)" form, and the test pins what
    // IntegerCaption makes of them.
    QCOMPARE(IntegerCaption(options.option(Number(options, "yDistort"))),
             QString("Positive values stretch top of map more than bottom (-80..200, 0=no distortion)"));
    QCOMPARE(IntegerCaption(options.option(Number(options, "RegLineWidth"))),
             QString("Line width for region boundaries (-1[no line],0[thinnest line] ..10)"));
}

// Each row applies edits to the default options and presses OK. It then compares the
// ScriptedInteraction messages in order, tagged error, warning or ask, and whether the dialog
// accepted.
void OptionsDialogTest::validation_data() {
    QTest::addColumn<QList<Edit>>("edits");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("accepted");
    // This is the shared start of the RGB conflict error; each row appends the name of the
    // conflicting option.
    const QString both =
        "You cannot enable the following two options at the same time:\r\nTreat scores as RGB integers\r\n";
    const QString usual = "warning: You disabled the usual option:\r\nUse automatic color scale\r\nPlease "
                          "use Help to be sure you know what will happen!";
    const QString bounds_error = "error: The option:\r\nMin and max for color scale (if not automatic)\r\nis "
                                 "set so that Min is NOT less than Max !!\r\nPlease fix it.";
    // 12.5 fails the integer read. The message uses the description text, not the row label.
    QTest::newRow("not an integer") << QList<Edit>{{"FontSize", "12.5", {}}}
                                    << QStringList{"error: Font Size (4..10)\r\nEnter an integer !"} << false;
    QTest::newRow("not a number")
        << QList<Edit>{{"ScaleBounds", "1", "x1"}}
        << QStringList{"error: Min and max for color scale (if not automatic)\r\nEnter a number !"} << false;
    // 150 fails the range check on the position row. Only that one message appears, so the dialog
    // stops reading at the first bad field.
    QTest::newRow("position over 100")
        << QList<Edit>{{"LegendPos", "150", "10"}}
        << QStringList{"error: Color key position: Left,Top as % of Map size (10..90)\r\nInteger out of "
                       "range..adjusted automatically!"}
        << false;
    // Enabling only ShowNames already breaks the one-or-none rule, so another centre display is on
    // by default.
    QTest::newRow("names and numbers")
        << QList<Edit>{{"ShowNames", "on", {}}}
        << QStringList{"error: You should choose to have ONE or NONE of\r\nnames, numbers, scores or "
                       "dots\r\nshown at region centres.\r\nYou chose more than one."}
        << false;
    QTest::newRow("names and blue dots")
        << QList<Edit>{{"ShowNames", "on", {}}, {"NumberRegions", "off", {}}, {"DotCentroids1", "on", {}}}
        << QStringList{} << true;
    // The next three rows each turn off the option the previous row reported. This shows the RGB
    // conflicts are checked in the order AutoScale, ShowLegend, OrdinalShades, and only the first
    // is reported.
    QTest::newRow("rgb with auto scale")
        << QList<Edit>{{"RGBScores", "on", {}}} << QStringList{"error: " + both + "Use automatic color scale"}
        << false;
    QTest::newRow("rgb with legend") << QList<Edit>{{"RGBScores", "on", {}}, {"AutoScale", "off", {}}}
                                     << QStringList{"error: " + both + "Show color key for scores"} << false;
    QTest::newRow("rgb with ranks") << QList<Edit>{{"RGBScores", "on", {}},
                                                   {"AutoScale", "off", {}},
                                                   {"ShowLegend", "off", {}}}
                                    << QStringList{"error: " + both + "Shade regions according to rank"}
                                    << false;
    // With no conflict left, two warnings appear and the options are accepted: first for enabling
    // RGB, then for disabling AutoScale.
    QTest::newRow("rgb alone")
        << QList<Edit>{{"RGBScores", "on", {}},
                       {"AutoScale", "off", {}},
                       {"ShowLegend", "off", {}},
                       {"OrdinalShades", "off", {}}}
        << QStringList{"warning: You enabled the advanced option:\r\nTreat scores as RGB integers\r\nPlease "
                       "use Help to be sure you know what that does!",
                       usual}
        << true;
    // Unticking AutoScale alone gives its warning before the error, because OrdinalShades is on by
    // default and requires AutoScale.
    QTest::newRow("ranks need auto scale")
        << QList<Edit>{{"AutoScale", "off", {}}}
        << QStringList{usual, "error: The option:\r\nUse automatic color scale\r\nmust be selected if you "
                              "choose the option\r\nShade regions according to rank"}
        << false;
    // With the scale set by hand, a minimum of 10 and a maximum of 1 is rejected.
    QTest::newRow("bounds reversed") << QList<Edit>{{"AutoScale", "off", {}},
                                                    {"OrdinalShades", "off", {}},
                                                    {"ScaleBounds", "10", "1"}}
                                     << QStringList{usual, bounds_error} << false;
    // While AutoScale is on, the bounds are not compared, and the reversed 10 and 1 are stored as
    // entered (checked at 556).
    QTest::newRow("bounds reversed but automatic")
        << QList<Edit>{{"ScaleBounds", "10", "1"}} << QStringList{} << true;
}

void OptionsDialogTest::validation() {
    QFETCH(QList<Edit>, edits);
    QFETCH(QStringList, messages);
    QFETCH(bool, accepted);
    EmfOptions options;
    // A copy of the options is kept so a rejected OK can be shown to leave the map's options
    // unchanged.
    const auto before = options.Options;
    ScriptedInteraction user;
    OptionsDialog dialog(options, user, nullptr);
    Apply(dialog, options, edits);
    // OKBtnClick is called directly without showing the dialog; result() still records the accept
    // or reject.
    dialog.OKBtnClick();
    QCOMPARE(user.messages, messages);
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    // Field errors carry no help topic; the rules' errors lead to the options help.
    for (int i = 0; i < user.errors.size(); ++i) {
        // Errors are classified by their text. Field errors must carry topic 0 and rule errors
        // topic 342517; value(i) yields 0 where no topic was recorded.
        const bool field = user.errors[i].contains("\r\nEnter") || user.errors[i].contains("..adjusted");
        QCOMPARE(user.error_topics.value(i), field ? 0 : 342517);
    }
    // A rejected OK must leave every integer, boolean and second real value of the map's options
    // as it was.
    if (!accepted) {
        QCOMPARE(options.Options.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            QCOMPARE(options.Options[i].OptInt, before[i].OptInt);
            QCOMPARE(options.Options[i].OptBool, before[i].OptBool);
            QCOMPARE(options.Options[i].OptReal2, before[i].OptReal2);
        }
        return;
    }
    if (QTest::currentDataTag() == QByteArray("bounds reversed but automatic")) {
        QCOMPARE(options.live.ScaleBounds.r1, 10.0);
        QCOMPARE(options.live.ScaleBounds.r2, 1.0);
    }
    if (QTest::currentDataTag() == QByteArray("rgb alone")) {
        QVERIFY(options.live.RGBScores);
        QCOMPARE(user.warning_topics, (QList<int>{654828, 343536}));
    }
}

void OptionsDialogTest::outOfRangeIsAdjustedThenAccepted() {
    EmfOptions options;
    ScriptedInteraction user;
    OptionsDialog dialog(options, user, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* font_size = qobject_cast<QLineEdit*>(dialog.RowControl(Number(options, "FontSize")));
    // The spaces are trimmed and 25 is read. It is over the box's maximum of 20, so the box is set
    // to 20 and focus returns to it. The dialog stays open and the live font size stays 6 until
    // the second OK accepts 20.
    font_size->setText(" 25 ");
    dialog.OKBtnClick();
    QCOMPARE(user.errors, QStringList{"Font Size (4..10)\r\nInteger out of range..adjusted automatically!"});
    QCOMPARE(font_size->text(), QString("20"));
    // Focus arrives through the event loop, so the check polls until it does.
    QTRY_VERIFY(font_size->hasFocus());
    QVERIFY(dialog.isVisible());
    QCOMPARE(options.live.FontSize, 6);
    dialog.OKBtnClick();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(options.live.FontSize, 20);
}

void OptionsDialogTest::autoScaleUntickAsksAndEnablesBounds() {
    EmfOptions options;
    ScriptedInteraction user;
    OptionsDialog dialog(options, user, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* auto_scale = qobject_cast<QCheckBox*>(dialog.RowControl(Number(options, "AutoScale")));
    QWidget* bounds = dialog.RowControl(Number(options, "ScaleBounds"));
    user.ok_cancel.push_back(Answer::Cancel);
    // The click lands inside the check box near its left edge. Answers in ok_cancel are used in
    // order: Cancel keeps the box ticked and the bounds disabled.
    QTest::mouseClick(auto_scale, Qt::LeftButton, {}, QPoint(4, auto_scale->height() / 2));
    QCOMPARE(user.messages,
             QStringList{"ask: Please click the help button below before deselecting this option"});
    QVERIFY(auto_scale->isChecked());
    QVERIFY(!bounds->isEnabled());
    user.ok_cancel.push_back(Answer::Ok);
    // Ok unticks AutoScale and enables both ScaleBounds boxes.
    QTest::mouseClick(auto_scale, Qt::LeftButton, {}, QPoint(4, auto_scale->height() / 2));
    QVERIFY(!auto_scale->isChecked());
    QVERIFY(bounds->isEnabled());
    QVERIFY(dialog.SecondBox(Number(options, "ScaleBounds"))->isEnabled());
}

void OptionsDialogTest::coloursAndGreys() {
    EmfOptions options;
    ScriptedInteraction user;
    OptionsDialog dialog(options, user, nullptr);
    const int low_grey = Number(options, "LowGrey");
    const int low_colour = Number(options, "LowColor");
    // The three picker answers are used in order: red for LowGrey, red for LowColor, and nullopt,
    // a cancelled picker, for HighColor.
    user.colours.push_back(QColor(255, 0, 0));
    user.colours.push_back(QColor(255, 0, 0));
    user.colours.push_back(std::nullopt);
    dialog.Panel1Click(low_grey);
    dialog.Panel1Click(low_colour);
    dialog.Panel1Click(Number(options, "HighColor")); // cancelled
    // The grey row turns red into grey: (255 + 0 + 0) / 3 = 85 in each component. The cancelled
    // HighColor keeps its default.
    QCOMPARE(static_cast<ColourPanel*>(dialog.RowControl(low_grey))->Colour(), RGBColor(85, 85, 85));
    QCOMPARE(static_cast<ColourPanel*>(dialog.RowControl(low_colour))->Colour(), RGBColor(255, 0, 0));
    QCOMPARE(static_cast<ColourPanel*>(dialog.RowControl(Number(options, "HighColor")))->Colour(),
             RGBColor(255, 100, 100));
    // The first sum is 5, and 5 / 3 ≈ 1.67 rounds to 2. The second sum is 1, and 1 / 3 rounds to
    // 0.
    QCOMPARE(ToGrey(RGBColor(1, 2, 2)), RGBColor(2, 2, 2)); // 5/3 rounds to 2
    QCOMPARE(ToGrey(RGBColor(0, 0, 1)), RGBColor(0, 0, 0));
    dialog.OKBtnClick();
    QCOMPARE(options.live.LowGrey, RGBColor(85, 85, 85));
    QCOMPARE(options.live.LowColor, RGBColor(255, 0, 0));
}

void OptionsDialogTest::defaultsAndCancel() {
    EmfOptions options;
    // The map is given non-default live values so that both Cancel and the reset to defaults can
    // be seen.
    options.option(Number(options, "FontSize")).OptInt = 9;
    options.option(Number(options, "Title")).OptString = "Old title";
    options.ApplyAllOptions();
    ScriptedInteraction user;
    {
        OptionsDialog dialog(options, user, nullptr);
        // The default button resets only the dialog's controls; Cancel afterwards leaves the live
        // values at 9 and "Old title".
        QTest::mouseClick(dialog.DefaultButton(), Qt::LeftButton);
        QCOMPARE(qobject_cast<QLineEdit*>(dialog.RowControl(Number(options, "FontSize")))->text(),
                 QString("6"));
        dialog.findChild<QPushButton*>("CancelBtn")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(options.live.FontSize, 9);
        QCOMPARE(options.live.Title, std::string("Old title"));
    }
    // A new dialog still shows the old title, so the cancelled dialog changed nothing.
    OptionsDialog dialog(options, user, nullptr);
    QCOMPARE(qobject_cast<QLineEdit*>(dialog.RowControl(Number(options, "Title")))->text(),
             QString("Old title"));
    dialog.LoadDefaultsIntoDialog();
    // After loading the defaults, OK copies them into every option with no message at all, so the
    // default options pass every rule without a warning.
    dialog.OKBtnClick();
    QCOMPARE(options.live.FontSize, 6);
    QCOMPARE(options.live.Title, std::string());
    for (std::size_t i = 0; i < options.Options.size(); ++i) {
        QCOMPARE(options.Options[i].OptInt, options.DefOptions[i].OptInt);
        QCOMPARE(options.Options[i].OptColor, options.DefOptions[i].OptColor);
        QCOMPARE(options.Options[i].OptBool, options.DefOptions[i].OptBool);
    }
    QVERIFY(user.messages.isEmpty());
}

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication is created, so the tests need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OptionsDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "options_dialog_test.moc"
