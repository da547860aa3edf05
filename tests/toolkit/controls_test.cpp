// Control values and attributes: what the program writes it reads back
// exactly, decimals are display only, attributes change what the user sees.
#include "tests/case_name.h"
#include "tests/toolkit/fixtures.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

#include <cstring>
#include <iomanip>

namespace {

const char* const allKinds = R"(
    {"id": 2, "name": "DBL", "kind": "numeric", "label": "Mass", "dataType": "double", "decimals": 5, "default": 100, "top": 40, "left": 10, "height": 21, "width": 75},
    {"id": 3, "name": "INT", "kind": "numeric", "label": "Charge", "dataType": "integer", "default": -1, "top": 90, "left": 10, "height": 21, "width": 75},
    {"id": 4, "name": "CHK", "kind": "checkbox", "label": "Check", "top": 130, "left": 10},
    {"id": 5, "name": "RAD", "kind": "radio", "label": "Radio", "default": 1, "top": 150, "left": 10},
    {"id": 6, "name": "STR", "kind": "string", "label": "Name", "default": "abc", "top": 40, "left": 150, "height": 21, "width": 100, "maxEntryLength": 5},
    {"id": 7, "name": "MSG", "kind": "textmsg", "default": "Text Message", "top": 90, "left": 150},
    {"id": 8, "name": "BOX", "kind": "textbox", "label": "Lines", "top": 130, "left": 150, "height": 80, "width": 100},
    {"id": 9, "name": "CMD", "kind": "command", "label": "__Go", "top": 240, "left": 10, "height": 26, "width": 42},
    {"id": 10, "name": "DBE", "kind": "numeric", "label": "Maximum DBE", "dataType": "double", "decimals": 0, "default": 100, "top": 240, "left": 150, "height": 21, "width": 75},
    {"id": 11, "name": "IND", "kind": "numeric", "label": "Hits", "dataType": "integer", "mode": "indicator", "top": 240, "left": 260, "height": 21, "width": 60})";

class ControlsTest : public ToolkitTest {
  protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        panel = LoadControls(allKinds);
        ASSERT_GT(panel, 0) << LastLoadPanelError();
    }
    QString shownText(int control) const {
        return static_cast<QAbstractSpinBox*>(GetCtrlWidget(panel, control))->text();
    }
    int panel = 0;
};

TEST_F(ControlsTest, DefaultsAsDefined) {
    double d = 0;
    int i = 0;
    std::string s;
    EXPECT_EQ(GetCtrlVal(panel, 2, &d), 0);
    EXPECT_EQ(d, 100.0);
    EXPECT_EQ(shownText(2), "100.00000");
    EXPECT_EQ(GetCtrlVal(panel, 3, &i), 0);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(GetCtrlVal(panel, 4, &i), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(GetCtrlVal(panel, 5, &i), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(GetCtrlVal(panel, 6, &s), 0);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(GetCtrlVal(panel, 7, &s), 0);
    EXPECT_EQ(s, "Text Message");
    EXPECT_EQ(GetCtrlVal(panel, 8, &s), 0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(shownText(10), "100") << "a double shown without decimals";
}

struct NumberCase {
    int control;
    double written;
    double read; // GetCtrlVal(double)
    int readInt; // GetCtrlVal(int)
    const char* shown;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << std::setprecision(12) << c.written << " in control " << c.control;
}

class NumberValues : public ControlsTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberValues, KeepTheExactValueAndShowTheDecimals) {
    const NumberCase& c = GetParam();
    ASSERT_EQ(SetCtrlVal(panel, c.control, c.written), 0);
    double d = 0;
    int i = 0;
    ASSERT_EQ(GetCtrlVal(panel, c.control, &d), 0);
    ASSERT_EQ(GetCtrlVal(panel, c.control, &i), 0);
    EXPECT_EQ(d, c.read);
    EXPECT_EQ(i, c.readInt);
    if (*c.shown) { // numerics only
        EXPECT_EQ(shownText(c.control), c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Controls, NumberValues,
    ::testing::Values(NumberCase{2, 1.00782503223, 1.00782503223, 1, "1.00783"},
                      NumberCase{2, 12.0, 12.0, 12, "12.00000"},
                      NumberCase{2, -0.000005, -0.000005, 0, "-0.00001"},
                      NumberCase{10, 6.4, 6.4, 6, "6"},
                      NumberCase{3, 2.6, 3.0, 3, "3"}, // integer control: nearest integer
                      NumberCase{3, -2147483648.0, -2147483648.0, -2147483647 - 1, "-2147483648"},
                      NumberCase{3, 1e12, 2147483647.0, 2147483647, "2147483647"},
                      NumberCase{4, 1, 1, 1, ""}, NumberCase{5, 0, 0, 0, ""}),
    molvex::testing::PrintedName());

TEST_F(ControlsTest, IntegerWriteToDoubleControlKeepsIt) {
    ASSERT_EQ(SetCtrlVal(panel, 2, 7), 0);
    double d = 0;
    GetCtrlVal(panel, 2, &d);
    EXPECT_EQ(d, 7.0);
}

TEST_F(ControlsTest, TextGoesOnlyToTextControls) {
    EXPECT_EQ(SetCtrlVal(panel, 2, "12"), UIE_BAD_CONTROL_TYPE);
    EXPECT_EQ(SetCtrlVal(panel, 6, 12), UIE_BAD_CONTROL_TYPE);
    EXPECT_EQ(SetCtrlVal(panel, 9, 1), UIE_BAD_CONTROL_TYPE);
    std::string s;
    EXPECT_EQ(GetCtrlVal(panel, 2, &s), UIE_BAD_CONTROL_TYPE);
    EXPECT_EQ(SetCtrlVal(panel, 99, 1), UIE_BAD_CONTROL_ID);
    EXPECT_EQ(SetCtrlVal(panel + 1000, 2, 1), UIE_BAD_PANEL_HANDLE);
}

TEST_F(ControlsTest, TextMessageAndStringKeepText) {
    ASSERT_EQ(SetCtrlVal(panel, 7, "Carbon"), 0);
    ASSERT_EQ(SetCtrlVal(panel, 6, std::string("C13")), 0);
    char buf[20];
    EXPECT_EQ(GetCtrlVal(panel, 7, buf), 0);
    EXPECT_STREQ(buf, "Carbon");
    EXPECT_EQ(GetCtrlVal(panel, 6, buf), 0);
    EXPECT_STREQ(buf, "C13");
    EXPECT_EQ(static_cast<QLabel*>(GetCtrlWidget(panel, 7))->text(), "Carbon");
}

TEST_F(ControlsTest, TextTooLongForTheBufferIsCutAndReported) {
    SetCtrlVal(panel, 7, "Hydrogen");
    char small[5];
    EXPECT_EQ(GetCtrlVal(panel, 7, small), UIE_BUFFER_TOO_SMALL);
    EXPECT_STREQ(small, "Hydr");
    SetCtrlVal(panel, 7, "\xC3\xA9\xC3\xA9\xC3\xA9"); // three two-byte characters
    EXPECT_EQ(GetCtrlVal(panel, 7, small), UIE_BUFFER_TOO_SMALL);
    EXPECT_STREQ(small, "\xC3\xA9\xC3\xA9") << "never half a character";
}

TEST_F(ControlsTest, MaxEntryLengthLimitsTyping) {
    int n = 0;
    EXPECT_EQ(GetCtrlAttribute(panel, 6, ATTR_MAX_ENTRY_LENGTH, &n), 0);
    EXPECT_EQ(n, 5);
    auto* edit = static_cast<QLineEdit*>(GetCtrlWidget(panel, 6));
    edit->clear();
    QTest::keyClicks(edit, "Phosphorus");
    std::string s;
    GetCtrlVal(panel, 6, &s);
    EXPECT_EQ(s, "Phosp");
    EXPECT_EQ(SetCtrlAttribute(panel, 6, ATTR_MAX_ENTRY_LENGTH, 51), 0);
    GetCtrlAttribute(panel, 6, ATTR_MAX_ENTRY_LENGTH, &n);
    EXPECT_EQ(n, 51);
    EXPECT_EQ(SetCtrlAttribute(panel, 2, ATTR_MAX_ENTRY_LENGTH, 5), UIE_BAD_ATTRIBUTE);
}

TEST_F(ControlsTest, DimmedVisibleAndModeReachTheWidget) {
    QWidget* w = GetCtrlWidget(panel, 2);
    int v = -1;
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_DIMMED, 1), 0);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(GetCtrlLabelWidget(panel, 2)->isEnabled());
    GetCtrlAttribute(panel, 2, ATTR_DIMMED, &v);
    EXPECT_EQ(v, 1);
    SetCtrlAttribute(panel, 2, ATTR_DIMMED, 0);
    EXPECT_TRUE(w->isEnabled());

    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_VISIBLE, 0), 0);
    EXPECT_TRUE(w->isHidden());
    EXPECT_TRUE(GetCtrlLabelWidget(panel, 2)->isHidden());
    GetCtrlAttribute(panel, 2, ATTR_VISIBLE, &v);
    EXPECT_EQ(v, 0);
    SetCtrlAttribute(panel, 2, ATTR_VISIBLE, 1);
    GetCtrlAttribute(panel, 2, ATTR_VISIBLE, &v);
    EXPECT_EQ(v, 1);

    auto* box = static_cast<QAbstractSpinBox*>(w);
    EXPECT_FALSE(box->isReadOnly());
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_CTRL_MODE, VAL_INDICATOR), 0);
    EXPECT_TRUE(box->isReadOnly());
    GetCtrlAttribute(panel, 2, ATTR_CTRL_MODE, &v);
    EXPECT_EQ(v, VAL_INDICATOR);
    SetCtrlAttribute(panel, 2, ATTR_CTRL_MODE, VAL_HOT);
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_TRUE(static_cast<QAbstractSpinBox*>(GetCtrlWidget(panel, 11))->isReadOnly());
    EXPECT_EQ(SetCtrlAttribute(panel, 2, ATTR_CTRL_MODE, 7), UIE_BAD_ATTRIBUTE_VALUE);
}

TEST_F(ControlsTest, PositionsAndLabelsAboveTheBody) {
    int top = 0, left = 0;
    GetCtrlAttribute(panel, 2, ATTR_TOP, &top);
    GetCtrlAttribute(panel, 2, ATTR_LEFT, &left);
    EXPECT_EQ(top, 40);
    EXPECT_EQ(left, 10);
    QLabel* label = GetCtrlLabelWidget(panel, 2);
    EXPECT_EQ(label->geometry().bottom() + 1, GetCtrlWidget(panel, 2)->y()) << "just above";
    EXPECT_EQ(label->x(), 10);
    SetCtrlAttribute(panel, 2, ATTR_TOP, 100);
    SetCtrlAttribute(panel, 2, ATTR_LEFT, 30);
    EXPECT_EQ(GetCtrlWidget(panel, 2)->pos(), QPoint(30, 100));
    EXPECT_EQ(label->geometry().bottom() + 1, 100) << "the label follows its field";
    // A check box's position is that of its 13 x 13 box.
    GetCtrlAttribute(panel, 4, ATTR_TOP, &top);
    GetCtrlAttribute(panel, 4, ATTR_LEFT, &left);
    EXPECT_EQ(QPoint(left, top), QPoint(10, 130));
    SetCtrlAttribute(panel, 4, ATTR_TOP, 140);
    GetCtrlAttribute(panel, 4, ATTR_TOP, &top);
    EXPECT_EQ(top, 140);
}

TEST_F(ControlsTest, LabelTextWithMnemonics) {
    ASSERT_EQ(SetCtrlAttribute(panel, 9, ATTR_LABEL_TEXT, "__Save && Go"), 0);
    EXPECT_EQ(static_cast<QAbstractButton*>(GetCtrlWidget(panel, 9))->text(), "&Save &&&& Go");
    std::string s;
    GetCtrlAttribute(panel, 9, ATTR_LABEL_TEXT, &s);
    EXPECT_EQ(s, "__Save && Go");
    SetCtrlAttribute(panel, 2, ATTR_LABEL_TEXT, "Mass (__m/z)");
    EXPECT_EQ(GetCtrlLabelWidget(panel, 2)->text(), "Mass (&m/z)");
    EXPECT_EQ(GetCtrlLabelWidget(panel, 2)->buddy(), GetCtrlWidget(panel, 2));
}

TEST_F(ControlsTest, NumericPrecisionTypeAndRange) {
    SetCtrlVal(panel, 2, 1.00782503223);
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_PRECISION, 9), 0);
    EXPECT_EQ(shownText(2), "1.007825032");
    double lo = 0;
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_MIN_VALUE, 2.0), 0);
    GetCtrlAttribute(panel, 2, ATTR_MIN_VALUE, &lo);
    EXPECT_EQ(lo, 2.0);
    double d = 0;
    GetCtrlVal(panel, 2, &d);
    EXPECT_EQ(d, 2.0) << "a value below a new minimum is raised to it";
    int type = 0;
    SetCtrlAttribute(panel, 3, ATTR_DATA_TYPE, VAL_DOUBLE);
    GetCtrlAttribute(panel, 3, ATTR_DATA_TYPE, &type);
    EXPECT_EQ(type, VAL_DOUBLE);
}

TEST_F(ControlsTest, TextBoxValueAppendsLikeTyping) {
    ASSERT_EQ(SetCtrlVal(panel, 8, "C6,H12"), 0);
    ASSERT_EQ(SetCtrlVal(panel, 8, ",O6\nH2O"), 0);
    int n = 0;
    GetNumTextBoxLines(panel, 8, &n);
    EXPECT_EQ(n, 2);
    std::string s;
    GetCtrlVal(panel, 8, &s);
    EXPECT_EQ(s, "C6,H12,O6\nH2O");
}

TEST_F(ControlsTest, PanelTitlePositionAndSize) {
    ASSERT_EQ(SetPanelAttribute(panel, ATTR_TITLE, "Carbon"), 0);
    EXPECT_EQ(GetPanelWindow(panel)->windowTitle(), "Carbon");
    char title[32];
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_TITLE, title), 0);
    EXPECT_STREQ(title, "Carbon");
    int top = 0, left = 0, w = 0, h = 0;
    GetPanelAttribute(panel, ATTR_TOP, &top);
    GetPanelAttribute(panel, ATTR_LEFT, &left);
    GetPanelAttribute(panel, ATTR_WIDTH, &w);
    GetPanelAttribute(panel, ATTR_HEIGHT, &h);
    EXPECT_EQ(QRect(left, top, w, h), QRect(120, 100, 400, 300));
    SetPanelPos(panel, 250, 350);
    Show(panel);
    GetPanelAttribute(panel, ATTR_TOP, &top);
    GetPanelAttribute(panel, ATTR_LEFT, &left);
    EXPECT_EQ(QPoint(left, top), QPoint(350, 250));
    EXPECT_EQ(GetPanelWidget(panel)->mapToGlobal(QPoint(0, 0)), QPoint(350, 250))
        << "top and left are those of the client area";
    int visible = 0;
    GetPanelAttribute(panel, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 1);
    HidePanel(panel);
    GetPanelAttribute(panel, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
}

TEST_F(ControlsTest, DiscardedPanelHandleIsRefused) {
    const int other = LoadControls(allKinds);
    ASSERT_GT(other, 0);
    EXPECT_NE(other, panel);
    ASSERT_EQ(DiscardPanel(other), 0);
    EXPECT_EQ(SetCtrlVal(other, 2, 1.0), UIE_BAD_PANEL_HANDLE);
    EXPECT_EQ(DisplayPanel(other), UIE_BAD_PANEL_HANDLE);
    EXPECT_EQ(DiscardPanel(other), UIE_BAD_PANEL_HANDLE);
    EXPECT_EQ(GetCtrlWidget(other, 2), nullptr);
}

// What a numeric field does with what it cannot take: the user is told.
struct RefusedCase {
    const char* what;
    int control;
    const char* typed;      // after emptying the field; then Enter
    const char* hint;       // "" none
    const char* shown;      // afterwards
    bool byLeaving = false; // committed by leaving the field, not by Enter
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.what;
}

class RefusedInput : public ControlsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedInput, IsHintedAndTheValueStays) {
    const RefusedCase& c = GetParam();
    Show(panel);
    auto* field = static_cast<QAbstractSpinBox*>(GetCtrlWidget(panel, c.control));
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QToolTip::hideText();
    QTest::keyClicks(field, QString::fromUtf8(c.typed));
    if (c.byLeaving) {
        GetPanelWindow(panel)->activateWindow(); // focus changes reach the field
        ASSERT_TRUE(QTest::qWaitForWindowActive(GetPanelWindow(panel)));
        GetCtrlWidget(panel, 6)->setFocus(Qt::TabFocusReason);
    } else {
        QTest::keyClick(field, Qt::Key_Return);
    }
    // A hint comes once the key's event is done; none comes for a number.
    QApplication::processEvents();
    QApplication::processEvents();
    const bool hinted = *c.hint ? QTest::qWaitFor([] { return QToolTip::isVisible(); }, 1000)
                                : QToolTip::isVisible();
    if (*c.hint) {
        EXPECT_TRUE(hinted) << c.what;
        EXPECT_EQ(QToolTip::text().toStdString(), c.hint) << c.what;
    } else {
        EXPECT_FALSE(hinted) << c.what << ": " << QToolTip::text().toStdString();
    }
    EXPECT_EQ(shownText(c.control).toStdString(), c.shown) << c.what;
    QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(
    Controls, RefusedInput,
    ::testing::Values(RefusedCase{"a number", 2, "12.5", "", "12.50000"},
                      RefusedCase{"a letter in a number", 2, "12x",
                                  "Only a number can be typed here.", "12.00000"},
                      RefusedCase{"a point in a whole number", 3, "4.",
                                  "Only a whole number can be typed here.", "4"},
                      RefusedCase{"an emptied field", 2, "",
                                  "Not a number: the field keeps 100.00000.", "100.00000"},
                      RefusedCase{"a sign alone", 3, "-", "Not a number: the field keeps -1.",
                                  "-1"},
                      RefusedCase{"an emptied field left", 2, "",
                                  "Not a number: the field keeps 100.00000.", "100.00000", true}),
    [](const auto& tc) {
        std::string n;
        for (char ch : std::string(tc.param.what))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(ControlsTest, ANumberWiderThanItsFieldShowsItsLeadingDigitsInTheFieldsFont) {
    Show(panel);
    auto* field = static_cast<QAbstractSpinBox*>(GetCtrlWidget(panel, 2));
    QLineEdit* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    GetCtrlWidget(panel, 6)->setFocus(); // the user is elsewhere
    ASSERT_EQ(SetCtrlVal(panel, 2, 123456789.12345), 0);
    EXPECT_EQ(edit->font().pixelSize(), field->font().pixelSize()) << "not shrunk";
    EXPECT_EQ(edit->text(), "123456789.12345");
    EXPECT_EQ(edit->cursorPosition(), 0) << "the leading digits in view";
    EXPECT_EQ(field->toolTip(), "123456789.12345") << "the whole value on hovering";
    ASSERT_EQ(SetCtrlVal(panel, 2, 1.5), 0);
    EXPECT_TRUE(field->toolTip().isEmpty());
}

} // namespace
