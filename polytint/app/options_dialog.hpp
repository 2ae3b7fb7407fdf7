#pragma once
// The options dialog: one row of controls per drawing option, built from the option table, editing a
// private copy that replaces the map's options only when every field reads and the options agree.
#include "options.hpp"

#include <QDialog>
#include <QFrame>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace polytint {

class UserInteraction;

// The coloured square of a colour row; a click opens the colour picker.
class ColourPanel : public QFrame {
    Q_OBJECT
  public:
    explicit ColourPanel(QWidget* parent);
    void SetColour(TColor colour);
    TColor Colour() const { return colour_; }
  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    TColor colour_ = 0;
};

// g = round((red + green + blue) / 3), ties to even, in all three components.
TColor ToGrey(TColor colour);

// The label of an integer row: the option's description, with the range it names ("Font Size (4..10)")
// replaced by the range the box accepts ("Font Size (1..20)"), so label and check agree. Messages
// keep the description as it is.
QString IntegerCaption(const TEMFOption& option);

class OptionsDialog : public QDialog {
    Q_OBJECT
  public:
    OptionsDialog(EmfOptions& options, UserInteraction& interaction, QWidget* parent);

    // The first control of option row `number` (1-based): check box, edit box or colour panel.
    QWidget* RowControl(int number) const;
    // The second edit box of a two-box row, else null.
    QLineEdit* SecondBox(int number) const;
    QPushButton* DefaultButton() const { return default_btn_; }
    const std::vector<TEMFOption>& TmpOptions() const { return tmp_options_; }

    // Reads, checks and, when everything passes, hands the options back and closes with OK.
    void OKBtnClick();
    void LoadDefaultsIntoDialog();
    void Panel1Click(int number);
    void CheckBox1Click(int number);

  private:
    void BuildRows();
    void ShowRow(int number);
    void UpdateScaleBoundsEnabled();
    bool ReadIntField(QLineEdit* box, const TEMFOption& option, int min, int max, std::int32_t& value);
    bool ReadRealField(QLineEdit* box, const TEMFOption& option, double& value);
    bool ReadRows();
    bool CheckRules();
    const TEMFOption* Tmp(std::string_view key) const;
    const TEMFOption* Before(std::string_view key) const;
    bool TmpBool(std::string_view key) const;
    bool BeforeBool(std::string_view key) const;
    void Error(const QString& text, int help_topic = 0);

    EmfOptions& options_;
    UserInteraction& interaction_;
    std::vector<TEMFOption> tmp_options_;
    std::vector<QWidget*> ct_;
    std::vector<QLineEdit*> second_;
    QScrollArea* scroll_ = nullptr;
    QPushButton* ok_btn_ = nullptr;
    QPushButton* cancel_btn_ = nullptr;
    QPushButton* help_btn_ = nullptr;
    QPushButton* default_btn_ = nullptr;
};

} // namespace polytint
