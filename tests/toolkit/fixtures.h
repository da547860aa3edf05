// Shared pieces of the toolkit tests: small resource documents, loading them,
// and a fixture that binds the program's callback names to recorders.
#pragma once

#include "tests/toolkit/program_callbacks.h"
#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/toolkit_testing.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A resource with one panel (id 1, constant "P", 300 x 400) holding the given
// controls (a JSON array body), optional extra panel keys ("\"callback\": ...")
// and menu bars (a JSON array body).
inline std::string FixtureDocument(const std::string& controls, const std::string& panelExtra = "",
                                   const std::string& menuBars = "") {
    return R"({"format": "molvex-panels", "version": 1, "menuBars": [)" + menuBars +
           R"(], "panels": [{"id": 1, "constant": "P", "title": "Fixture", "top": 100, "left": 120, )"
           R"("height": 300, "width": 400, "font": {"family": "Arial", "pixelSize": 11})" +
           (panelExtra.empty() ? std::string() : ", " + panelExtra) + R"(, "controls": [)" +
           controls + "]}]}";
}

class ToolkitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetCallbackTable(ProgramCallbacks());
        ClearRecordedCalls();
        SetRecordedCallbackResult(0);
        ResetQuitRequest();
    }
    void TearDown() override {
        for (int p : panels_)
            DiscardPanel(p);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegisterResourceText("fixture.uir", "");
    }

    // Loads panel id from a document registered as "fixture.uir"; the panel is
    // discarded after the test.
    int LoadFixture(const std::string& json, int panelId = 1) {
        RegisterResourceText("fixture.uir", json);
        const int p = LoadPanel(0, "fixture.uir", panelId);
        if (p > 0)
            panels_.push_back(p);
        return p;
    }
    int LoadControls(const std::string& controls, const std::string& panelExtra = "",
                     const std::string& menuBars = "") {
        return LoadFixture(FixtureDocument(controls, panelExtra, menuBars));
    }
    int LoadProgramPanel(int panelId) {
        const int p = LoadPanel(0, "molvex.uir", panelId);
        if (p > 0)
            panels_.push_back(p);
        return p;
    }
    // Shows the panel and lets it lay itself out.
    void Show(int panel) {
        DisplayPanel(panel);
        QApplication::processEvents();
    }
    static std::vector<RecordedCall> Calls() { return RecordedCalls(); }

  private:
    std::vector<int> panels_;
};
