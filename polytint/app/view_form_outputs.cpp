// The window's commands for pictures beyond EMF and BMP (PNG, SVG, PDF) and for scores by region name
// from HAR headers and CSV columns.
#include "file_names.hpp"
#include "picture_formats.hpp"
#include "scores_by_name.hpp"
#include "user_interaction.hpp"
#include "view_form.hpp"

#include <QFileInfo>

namespace polytint {

// Shared flow for PNG, SVG and PDF. Extension "png" yields the filter "PNG files (*.PNG)|*.PNG",
// the title " Save PNG file", and an offered name made of the map's file name with ".png". The
// save callback does the writing; this method handles the dialog, the forced extension and the
// status line.
void ViewForm::SavePictureAs(const QString& extension, const QString& kind,
                             const std::function<Status(const std::string&)>& save) {
    if (!doc_.MapLoaded) return;
    const std::string dot_extension = "." + extension.toStdString();
    const QString initial =
        QString::fromStdString(ChangeFileExt(QFileInfo(MapFileName).fileName().toStdString(), dot_extension));
    const QString upper = extension.toUpper();
    const auto chosen =
        ask_.PromptForSaveFile(this, initial, true, CurrentFolder(),
                               upper + " files (*." + upper + ")|*." + upper, " Save " + upper + " file");
    if (!chosen) return;
    // Forcing the extension again means the file always ends in the format's own extension,
    // whatever was typed.
    const std::string name = ChangeFileExt(chosen->toStdString(), dot_extension);
    // A write failure is reported by ShowFailure and stops here, leaving the status line
    // unchanged.
    if (!ShowFailure(save(name))) return;
    SetStatus("Saved " + kind + " " + QString::fromStdString(name));
}

void ViewForm::SavePNG1Click() {
    // The picture at the size the window shows it.
    const QSize shown = FPaintRect.isEmpty() ? QSize(doc_.MF.width, doc_.MF.height) : FPaintRect.size();
    // shown is fixed when the command starts and copied into the callback. Before the first paint
    // FPaintRect is empty, so the picture's own size is used.
    SavePictureAs("png", "PNG file", [this, shown](const std::string& name) {
        return SavePngFile(RenderPictureImageAt(doc_.MF, shown), name);
    });
}

void ViewForm::SaveSVG1Click() {
    SavePictureAs("svg", "SVG file", [this](const std::string& name) { return SaveSvgFile(doc_.MF, name); });
}

void ViewForm::SavePDF1Click() {
    SavePictureAs("pdf", "PDF file", [this](const std::string& name) { return SavePdfFile(doc_.MF, name); });
}

void ViewForm::ScoresFromHar1Click() {
    if (!doc_.MapLoaded) return;
    const auto file = ask_.PromptForOpenFile(this, "*.har", CurrentFolder(), "HAR files (*.har)|*.HAR",
                                             "Choose HAR file of scores");
    if (!file) return;
    const Result<std::vector<HarScoreHeader>> listed = ListHarScoreHeaders(file->toStdString());
    if (!listed) {
        ShowFailure(listed.status());
        return;
    }
    const std::vector<HarScoreHeader>& headers = *listed;
    // A file with no suitable header gets its own message rather than an empty choice.
    if (headers.empty()) {
        ask_.ShowError(this, "No header of " + *file + " holds real scores over one set of named elements");
        return;
    }
    QStringList items;
    for (const auto& header : headers)
        items << QString::fromStdString(header.name + "  " + header.sizes + "  " + header.long_name);
    const auto chosen = ask_.ChooseItem(this, "Scores from HAR header", "Header:", items);
    if (!chosen) return;
    ScoresByNameSource source;
    source.kind = ScoresByNameSource::Kind::Har;
    source.file = file->toStdString();
    // The list was built in header order, so the chosen index picks the same header back.
    source.item = headers[static_cast<std::size_t>(*chosen)].name;
    LoadScoresByName(source);
}

void ViewForm::ScoresFromCsv1Click() {
    if (!doc_.MapLoaded) return;
    const auto file = ask_.PromptForOpenFile(this, "*.csv", CurrentFolder(), "CSV files (*.csv)|*.CSV",
                                             "Choose CSV file of scores");
    if (!file) return;
    const Result<std::vector<std::string>> named = ReadCsvColumnNames(file->toStdString());
    if (!named) {
        ShowFailure(named.status());
        return;
    }
    const std::vector<std::string>& columns = *named;
    // The first column holds the region names; the scores come from one of the others.
    QStringList items;
    // Starting at 1 leaves the names column out: with columns {name, gdp, pop} the list is {gdp,
    // pop}.
    for (std::size_t i = 1; i < columns.size(); ++i)
        items << QString::fromStdString(columns[i]);
    if (items.isEmpty()) {
        ask_.ShowError(this, "No column of scores beside the names in " + *file);
        return;
    }
    const auto chosen = ask_.ChooseItem(this, "Scores from CSV column", "Column:", items);
    if (!chosen) return;
    ScoresByNameSource source;
    source.kind = ScoresByNameSource::Kind::Csv;
    source.file = file->toStdString();
    // The +1 undoes that shift: choosing index 1 (pop) reads columns[2].
    source.item = columns[static_cast<std::size_t>(*chosen) + 1];
    LoadScoresByName(source);
}

void ViewForm::LoadScoresByName(const ScoresByNameSource& source, bool notes_in_box) {
    // A source of kind None does nothing. The CSV path also passes source.key_column, which the
    // menu commands leave at its default.
    if (!doc_.MapLoaded || source.kind == ScoresByNameSource::Kind::None) return;
    const Result<KeyedScores> scores = source.kind == ScoresByNameSource::Kind::Har
                                           ? ReadHarScores(source.file, source.item)
                                           : ReadCsvScores(source.file, source.item, source.key_column);
    if (!scores) {
        ShowFailure(scores.status());
        return;
    }
    const Result<std::vector<std::string>> notes = LoadScoresByNameIntoDocument(doc_, *scores);
    if (!notes) {
        ShowFailure(notes.status());
        return;
    }
    // The redraw comes before the notes, so the shaded map is already showing when they appear.
    ReDrawMap();
    QStringList lines;
    for (const auto& note : *notes)
        lines << QString::fromStdString(note);
    if (lines.isEmpty()) return;
    // In a box the notes go one per line; in the status line they are joined by two spaces.
    if (notes_in_box)
        ask_.ShowInformation(this, lines.join("\r\n"));
    else
        SetStatus(lines.join("  "));
}

} // namespace polytint
