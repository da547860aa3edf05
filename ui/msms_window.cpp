#include "ui/msms_window.h"

#include "core/chemistry/adduct.h"
#include "files/numeric_text.h"
#include "resources/molvex.h"
#include "ui/background_work.h"
#include "ui/callbacks.h"
#include "ui/data_directory.h"
#include "ui/messages.h"
#include "ui/search_all_msms.h"

#include <cmath>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr const char* kSpectrumFiles = "*.mgf;*.msp;*.mzML;*.mzXML;*.mgf.gz;*.msp.gz;*.mzML.gz;"
                                       "*.mzXML.gz";

int panel = 0;
molvex::SpectrumList list;
// The spectrum for which the user was asked to choose the Ion (its
// 0-based index; -1 none): searched again, it takes the Ion chosen.
long askedForIon = -1;

// The columns as the resource lists them.
enum { COLUMN_NAME = 1, COLUMN_RT, COLUMN_MZ, COLUMN_CHARGE, COLUMN_ADDUCT, COLUMN_PEAKS };

const molvex::Spectrum* spectrumOfRow(int row) {
    if (row < 1 || static_cast<std::size_t>(row) > list.spectra.size())
        return nullptr;
    return &list.spectra[static_cast<std::size_t>(row - 1)].spectrum;
}

// The text columns are made from the list when shown, so that a file of
// a hundred thousand spectra fills the table at once.
void nameText(int, int, int row, std::string* text, void*) {
    const molvex::Spectrum* s = spectrumOfRow(row);
    text->clear();
    if (s == nullptr)
        return;
    // A title, else the scan number, else the place in the file.
    *text = !s->title.empty()   ? s->title
            : !s->scans.empty() ? "scan " + s->scans
                                : std::to_string(s->number);
}

void retentionText(int, int, int row, std::string* text, void*) {
    const molvex::Spectrum* s = spectrumOfRow(row);
    text->clear();
    if (s != nullptr && std::isfinite(s->retentionTimeS))
        *text = molvex::formatFixed(s->retentionTimeS / 60.0, 2);
}

void chargeText(int, int, int row, std::string* text, void*) {
    const molvex::Spectrum* s = spectrumOfRow(row);
    text->clear();
    if (s != nullptr && s->charge != 0)
        *text = std::to_string(std::abs(s->charge)) + (s->charge > 0 ? "+" : "-");
}

void adductText(int, int, int row, std::string* text, void*) {
    const molvex::Spectrum* s = spectrumOfRow(row);
    text->clear();
    if (s != nullptr)
        *text = s->adduct;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool loadWindow() {
    if (panel > 0)
        return true;
    panel = LoadPanel(0, "molvex.uir", SPECTRA);
    if (panel < 0) {
        panel = 0;
        MessagePopup("Error", "The Spectra window cannot be opened.");
        return false;
    }
    SetCtrlAttribute(panel, SPECTRA_TABLE, ATTR_TABLE_ROW_SELECTION, 1);
    SetTableColumnTextFunction(panel, SPECTRA_TABLE, COLUMN_NAME, nameText, nullptr);
    SetTableColumnTextFunction(panel, SPECTRA_TABLE, COLUMN_RT, retentionText, nullptr);
    SetTableColumnTextFunction(panel, SPECTRA_TABLE, COLUMN_CHARGE, chargeText, nullptr);
    SetTableColumnTextFunction(panel, SPECTRA_TABLE, COLUMN_ADDUCT, adductText, nullptr);
    return true;
}

// The table made anew for the list: the numbers in bulk, the texts made
// when shown.
void showList() {
    DeleteTableRows(panel, SPECTRA_TABLE, 1, -1);
    const std::size_t count = list.spectra.size();
    if (count > 0) {
        // The list's spectra fill the memory long before an int of rows.
        (void)InsertTableRows(panel, SPECTRA_TABLE, -1, static_cast<int>(count));
        std::vector<double> mz(count);
        std::vector<int> peaks(count);
        for (std::size_t i = 0; i < count; ++i) {
            mz[i] = list.spectra[i].spectrum.precursorMz;
            peaks[i] = static_cast<int>(list.spectra[i].peakCount);
        }
        SetTableColumnValues(panel, SPECTRA_TABLE, COLUMN_MZ, 1, mz.data(), count);
        SetTableColumnValues(panel, SPECTRA_TABLE, COLUMN_PEAKS, 1, peaks.data(), count);
        SetActiveTableCell(panel, SPECTRA_TABLE, MakePoint(1, 1));
    }
    const std::string title = "Spectra: " + baseName(list.path) + " (" + std::to_string(count) +
                              (count == 1 ? " spectrum)" : " spectra)");
    SetPanelAttribute(panel, ATTR_TITLE, title.c_str());
    askedForIon = -1;
}

// Runs `work` with the progress dialog; a failure of memory or of the
// work itself becomes `failure`.
molvex::ListEnd withProgress(
    const char* label,
    const std::function<molvex::ListEnd(const molvex::ReadControl&, molvex::Failure&)>& work,
    molvex::Failure& failure) {
    molvex::ListEnd end = molvex::ListEnd::cancelled;
    try {
        const bool done = runWithProgress(label, [&](const std::atomic<bool>& cancel,
                                                     std::atomic<int>& percent) {
            molvex::ReadControl control;
            control.cancel = &cancel;
            control.progress = [&](double fraction) { percent = static_cast<int>(fraction * 100); };
            end = work(control, failure);
        });
        if (!done)
            end = molvex::ListEnd::cancelled;
    } catch (const std::bad_alloc&) {
        failure = {"there is not enough memory to read it", "", 0, ""};
        end = molvex::ListEnd::failed;
    } catch (const std::exception& error) {
        failure = {error.what(), "", 0, ""};
        end = molvex::ListEnd::failed;
    }
    return end;
}

// The ion of a spectrum: its own adduct, else the usual ion of its charge.
const molvex::Adduct* ionOf(const molvex::Spectrum& spectrum) {
    if (!spectrum.adduct.empty())
        if (const molvex::Adduct* adduct = molvex::findAdductAsWritten(spectrum.adduct))
            return adduct;
    return molvex::usualAdductOfCharge(spectrum.charge);
}

// The Ion ring's adduct (nullptr: "charge as given").
const molvex::Adduct* chosenIon() {
    int ion = 0;
    GetCtrlVal(state.panels.panelHandle, PANEL_ION, &ion);
    return ion > 0 && static_cast<std::size_t>(ion) <= molvex::adducts().size()
               ? &molvex::adducts()[static_cast<std::size_t>(ion - 1)]
               : nullptr;
}

// The main and the mini panel's Mass and Ion, as if the user had typed
// and chosen them (the Charge fields dimmed, as for any ion chosen).
void fillMassAndIon(double mz, const molvex::Adduct* adduct) {
    SetCtrlVal(state.panels.panelHandle, PANEL_MASS, mz);
    SetCtrlVal(state.panels.mini_panel, MINI_PANEL_MASS, mz);
    if (adduct == nullptr)
        return;
    const int ion = static_cast<int>(adduct - molvex::adducts().data()) + 1;
    SetCtrlVal(state.panels.panelHandle, PANEL_ION, ion);
    SetCtrlVal(state.panels.mini_panel, MINI_PANEL_ION, ion);
    SetCtrlAttribute(state.panels.panelHandle, PANEL_CHARGE, ATTR_DIMMED, 1);
    SetCtrlAttribute(state.panels.mini_panel, MINI_PANEL_CHARGE, ATTR_DIMMED, 1);
}

void chosenRowSearched() {
    Point cell = {};
    GetActiveTableCell(panel, SPECTRA_TABLE, &cell);
    searchListedSpectrum(cell.y);
}

} // namespace

int spectraPanel() {
    return panel;
}

const molvex::SpectrumList& listedSpectra() {
    return list;
}

void openSpectraFile(const std::string& path) {
    const std::optional<molvex::SpectrumFormat> format = molvex::spectrumFormatOfName(path);
    if (!format) {
        const std::string message = "\"" + path +
                                    "\" is not a spectrum file Molvex reads: its name must end "
                                    "in .mgf, .msp, .mzML or .mzXML (or one of them and .gz).";
        MessagePopup("Error", message.c_str());
        return;
    }
    molvex::SpectrumList read;
    molvex::Failure failure;
    const molvex::ListEnd end = withProgress(
        "Reading spectra...",
        [&](const molvex::ReadControl& control, molvex::Failure& f) {
            return molvex::listSpectra(path, *format, control, read, f);
        },
        failure);
    if (end == molvex::ListEnd::cancelled)
        return;
    if (end == molvex::ListEnd::failed) {
        if (failure.file.empty())
            failure.file = path;
        reportNotDone("The spectra could not be read", failure);
        return;
    }
    if (read.spectra.empty()) {
        const std::string message = "\"" + path + "\" holds no spectra.";
        MessagePopup("Spectra", message.c_str());
        return;
    }
    if (!loadWindow())
        return;
    list = std::move(read);
    showList();
    DisplayPanel(panel);
}

void searchListedSpectrum(int row) {
    const molvex::Spectrum* listed = spectrumOfRow(row);
    if (listed == nullptr)
        return;
    const auto index = static_cast<long>(row - 1);
    const molvex::Adduct* adduct = ionOf(*listed);
    if (adduct == nullptr && askedForIon == index)
        adduct = chosenIon();
    fillMassAndIon(listed->precursorMz, adduct);
    if (adduct == nullptr) {
        askedForIon = index;
        const std::string message =
            "Spectrum " + std::to_string(listed->number) + " (\"" + listed->name() +
            "\") gives no adduct" +
            (listed->charge == 0
                 ? " and no charge"
                 : ", and charge " + std::to_string(listed->charge) + " has no usual ion") +
            ". Please choose the Ion on the main window and search the spectrum again.";
        MessagePopup("Error", message.c_str());
        return;
    }
    molvex::Spectrum spectrum;
    molvex::Failure failure;
    const molvex::ListEnd end = withProgress(
        "Reading the spectrum...",
        [&](const molvex::ReadControl& control, molvex::Failure& f) {
            return molvex::readListedSpectrum(list, static_cast<std::size_t>(index), control,
                                              spectrum, f);
        },
        failure);
    if (end == molvex::ListEnd::cancelled)
        return;
    if (end == molvex::ListEnd::failed) {
        if (failure.file.empty())
            failure.file = list.path;
        reportNotDone("The spectrum could not be read", failure);
        return;
    }
    runSpectrumSearch(std::move(spectrum));
}

void endSpectraWindow() {
    if (panel > 0)
        DiscardPanel(panel);
    panel = 0;
    list = {};
    askedForIon = -1;
}

void OpenSpectraMenu(int, int, void*, int) {
    char path[MAX_PATHNAME_LEN] = "";
    const std::string directory = molvex::defaultDataDirectory();
    const int chosen = FileSelectPopup(directory.c_str(), kSpectrumFiles, kSpectrumFiles,
                                       "Open Spectra", VAL_LOAD_BUTTON, 0, 0, 1, 0, path);
    if (chosen <= VAL_NO_FILE_SELECTED) {
        reportDialogFailure(chosen, "The spectra were not opened");
        return;
    }
    openSpectraFile(path);
}

int SpectraCallback(int panelOf, int control, int event, void*, int, int) {
    if (event != EVENT_COMMIT)
        return 0;
    switch (control) {
    case SPECTRA_SEARCH:
        chosenRowSearched();
        break;
    case SPECTRA_SEARCHALL:
        if (!list.spectra.empty())
            searchAllSpectra(list.path, list.format);
        break;
    case SPECTRA_CLOSE:
        HidePanel(panelOf);
        break;
    default:
        break;
    }
    return 0;
}

int SpectraTable(int, int, int event, void*, int, int) {
    // A double click on a spectrum searches it, as Search does.
    if (event != EVENT_LEFT_DOUBLE_CLICK)
        return 0;
    chosenRowSearched();
    return 1;
}

int Spectra_Callback(int panelOf, int event, void*, int, int) {
    if (event == EVENT_CLOSE)
        HidePanel(panelOf);
    return 0;
}
