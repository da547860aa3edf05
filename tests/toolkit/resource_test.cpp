// Malformed resources give a negative handle and say what is wrong; a
// well-formed one loads every kind of control.
#include "tests/toolkit/fixtures.h"

#include <QDir>
#include <QFile>

#include <cctype>

namespace {

struct BadResource {
    const char* name;
    std::string json;
    int panelId;
    int code;
    const char* message; // part of LastLoadPanelError()
};

void PrintTo(const BadResource& c, std::ostream* os) {
    *os << c.name;
}

const std::string go =
    R"({"id": 2, "name": "GO", "kind": "command", "label": "__Go", "top": 10, "left": 10, "height": 26, "width": 42, "callback": "Go"})";

std::vector<BadResource> badResources() {
    return {
        {"not JSON", "{\"format\": \"molvex-panels\",\n \"version\": 1,\n oops}", 1,
         UIE_RESOURCE_MALFORMED, "not valid JSON at line 3"},
        {"wrong format", R"({"format": "other", "version": 1, "panels": []})", 1,
         UIE_RESOURCE_MALFORMED, "\"format\" must be \"molvex-panels\""},
        {"unknown kind",
         FixtureDocument(R"({"id": 2, "name": "X", "kind": "slider", "top": 1, "left": 1})"), 1,
         UIE_RESOURCE_MALFORMED, "control 2 (X): unknown kind \"slider\""},
        {"repeated control id",
         FixtureDocument(go + "," +
                         R"({"id": 2, "name": "OTHER", "kind": "command", "top": 50, "left": 10})"),
         1, UIE_RESOURCE_MALFORMED, "panel 1 (P): repeated control id 2"},
        {"repeated control name",
         FixtureDocument(go + "," +
                         R"({"id": 3, "name": "GO", "kind": "command", "top": 50, "left": 10})"),
         1, UIE_RESOURCE_MALFORMED, "repeated control name \"GO\""},
        {"repeated panel id",
         R"({"format": "molvex-panels", "version": 1, "panels": [
             {"id": 4, "constant": "A", "top": 0, "left": 0, "height": 10, "width": 10},
             {"id": 4, "constant": "B", "top": 0, "left": 0, "height": 10, "width": 10}]})",
         4, UIE_RESOURCE_MALFORMED, "repeated panel id 4"},
        {"unknown key (a typo)",
         FixtureDocument(
             R"({"id": 2, "name": "N", "kind": "numeric", "top": 1, "left": 1, "decimal": 5})"),
         1, UIE_RESOURCE_MALFORMED, "control 2 (N): unknown key \"decimal\""},
        {"integer default with a fraction",
         FixtureDocument(
             R"({"id": 2, "name": "N", "kind": "numeric", "dataType": "integer", "default": 1.5, "top": 1, "left": 1})"),
         1, UIE_RESOURCE_MALFORMED, "must be an integer"},
        {"bad colour",
         FixtureDocument(
             R"({"id": 2, "name": "B", "kind": "command", "colour": "red", "top": 1, "left": 1})"),
         1, UIE_RESOURCE_MALFORMED, "must be a colour \"#RRGGBB\""},
        {"unknown menu bar", FixtureDocument("", R"("menuBar": "NOPE")"), 1, UIE_RESOURCE_MALFORMED,
         "unknown menu bar \"NOPE\""},
        {"repeated menu id",
         FixtureDocument(
             "", "",
             R"({"id": 1, "constant": "MB", "menus": [{"id": 2, "name": "FILE", "text": "__File", "items": [
                               {"id": 2, "name": "SAVE", "text": "__Save"}]}]})"),
         1, UIE_RESOURCE_MALFORMED, "menu bar 1 (MB): repeated menu id 2"},
        {"unknown control callback",
         FixtureDocument(
             R"({"id": 2, "name": "B", "kind": "command", "top": 1, "left": 1, "callback": "NoSuchCallback"})"),
         1, UIE_CALLBACK_NOT_FOUND,
         "control 2 (P_B): callback \"NoSuchCallback\" is not in the callback table"},
        {"panel callback bound to a control function", FixtureDocument("", R"("callback": "Go")"),
         1, UIE_CALLBACK_NOT_FOUND, "panel callback \"Go\" is not in the callback table"},
        {"unknown menu callback",
         FixtureDocument(
             "", R"("menuBar": "MB")",
             R"({"id": 1, "constant": "MB", "menus": [{"id": 2, "name": "FILE", "text": "__File", "items": [
                               {"id": 3, "name": "SAVE", "text": "__Save", "callback": "Go"}]}]})"),
         1, UIE_CALLBACK_NOT_FOUND, "menu callback \"Go\" is not in the callback table"},
        {"no such panel", FixtureDocument(go), 9, UIE_PANEL_NOT_FOUND, "no panel with id 9"},
        {"tab order naming no control", FixtureDocument(go, R"("tabOrder": ["GO", "STOP"])"), 1,
         UIE_RESOURCE_MALFORMED, "\"tabOrder\" names no control \"STOP\""},
        {"tab order naming a control twice", FixtureDocument(go, R"("tabOrder": ["GO", "GO"])"), 1,
         UIE_RESOURCE_MALFORMED, "\"tabOrder\" names \"GO\" twice"},
        {"unknown anchor",
         FixtureDocument(
             R"({"id": 2, "name": "B", "kind": "command", "top": 1, "left": 1, "anchor": "middle"})"),
         1, UIE_RESOURCE_MALFORMED, "unknown anchor \"middle\""},
    };
}

class BadResourceTest : public ToolkitTest, public ::testing::WithParamInterface<BadResource> {};

TEST_P(BadResourceTest, GivesNegativeHandleAndSaysWhy) {
    const BadResource& c = GetParam();
    const int handle = LoadFixture(c.json, c.panelId);
    EXPECT_EQ(handle, c.code);
    EXPECT_NE(LastLoadPanelError().find(c.message), std::string::npos) << LastLoadPanelError();
}

INSTANTIATE_TEST_SUITE_P(Resource, BadResourceTest, ::testing::ValuesIn(badResources()),
                         [](const auto& tc) {
                             std::string n;
                             for (char ch : std::string(tc.param.name))
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

using ResourceTest = ToolkitTest;

TEST_F(ResourceTest, MissingFileIsReported) {
    EXPECT_EQ(LoadPanel(0, "/nonexistent/none.uir", 1), UIE_RESOURCE_NOT_FOUND);
    EXPECT_NE(LastLoadPanelError().find("cannot read"), std::string::npos);
}

TEST_F(ResourceTest, LoadsFromAFileOnDisk) {
    const QString path = QDir::temp().filePath(QStringLiteral("molvex_toolkit_fixture.uir"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(FixtureDocument(go)));
    }
    const int p = LoadPanel(0, path.toLocal8Bit().constData(), 1);
    EXPECT_GT(p, 0) << LastLoadPanelError();
    EXPECT_EQ(GetCtrlConstant(p, 2), "P_GO");
    DiscardPanel(p);
    QFile::remove(path);
}

TEST_F(ResourceTest, EveryKindLoads) {
    const int p = LoadControls(R"(
        {"id": 2, "name": "CMD", "kind": "command", "label": "__Go", "top": 10, "left": 10, "height": 26, "width": 42},
        {"id": 3, "name": "NUM", "kind": "numeric", "label": "Mass", "dataType": "double", "decimals": 5, "default": 100, "top": 60, "left": 10, "height": 21, "width": 75},
        {"id": 4, "name": "RAD", "kind": "radio", "label": "Radio", "top": 90, "left": 10},
        {"id": 5, "name": "CHK", "kind": "checkbox", "label": "Check", "default": 1, "top": 110, "left": 10},
        {"id": 6, "name": "TAB", "kind": "table", "label": "Table", "top": 150, "left": 10, "height": 100, "width": 200,
         "columns": [{"label": "A", "dataType": "string", "width": 50}]},
        {"id": 7, "name": "BOX", "kind": "textbox", "label": "Lines", "top": 30, "left": 250, "height": 80, "width": 100},
        {"id": 8, "name": "STR", "kind": "string", "label": "Name", "default": "abc", "top": 150, "left": 250, "height": 21, "width": 100},
        {"id": 9, "name": "MSG", "kind": "textmsg", "default": "Hello", "top": 200, "left": 250},
        {"id": 10, "name": "DEC", "kind": "decoration", "top": 220, "left": 250, "height": 40, "width": 60})");
    ASSERT_GT(p, 0) << LastLoadPanelError();
    EXPECT_EQ(GetCtrlIds(p), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int id = 2; id <= 10; ++id)
        EXPECT_NE(GetCtrlWidget(p, id), nullptr) << id;
    EXPECT_EQ(GetCtrlConstant(p, 8), "P_STR");
    EXPECT_EQ(GetPanelConstant(p), "P");
    int visible = 1;
    GetPanelAttribute(p, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0) << "a loaded panel is hidden until displayed";
}

} // namespace
