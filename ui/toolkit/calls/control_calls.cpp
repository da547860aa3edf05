// Control values and attributes. Program writes never raise an event: the
// toolkit only listens to signals that user actions alone emit.
#include "ui/toolkit/runtime/conversions.h"
#include "ui/toolkit/runtime/registry.h"
#include "ui/toolkit/widgets/numeric_box.h"
#include "ui/toolkit/widgets/panel_builder.h"
#include "ui/toolkit/widgets/table_control.h"
#include "ui/toolkit/widgets/text_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>
#include <limits>

using namespace toolkit;

namespace {

QAbstractButton* boxOf(Control& c) {
    if (c.kind != Kind::Radio && c.kind != Kind::CheckBox)
        return nullptr;
    return qobject_cast<QAbstractButton*>(c.body.data());
}

int setNumber(int panel, int control, double value) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (c.numeric) {
            c.numeric->setValue(value);
            return 0;
        }
        if (QAbstractButton* b = boxOf(c)) {
            b->setChecked(value != 0.0);
            return 0;
        }
        if (c.ring) {
            const int index = roundToInt(value);
            if (index < 0 || index >= c.ring->count())
                return UIE_INDEX_OUT_OF_RANGE;
            c.ring->setCurrentIndex(index);
            return 0;
        }
        return UIE_BAD_CONTROL_TYPE;
    });
}

int getNumber(int panel, int control, double* value) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (!value)
            return UIE_BAD_ATTRIBUTE_VALUE;
        if (c.numeric) {
            *value = c.numeric->value();
            return 0;
        }
        if (QAbstractButton* b = boxOf(c)) {
            *value = b->isChecked() ? 1.0 : 0.0;
            return 0;
        }
        if (c.ring) {
            *value = c.ring->currentIndex();
            return 0;
        }
        return UIE_BAD_CONTROL_TYPE;
    });
}

int getText(int panel, int control, QString* value) {
    return onControl(panel, control, [&](Control& c) -> int {
        switch (c.kind) {
        case Kind::String:
            *value = static_cast<QLineEdit*>(c.body.data())->text();
            return 0;
        case Kind::TextMessage:
            *value = static_cast<QLabel*>(c.body.data())->text();
            return 0;
        case Kind::TextBox:
            *value = c.textBox->lines().join(QLatin1Char('\n'));
            return 0;
        case Kind::Ring:
            *value = c.ring->currentText();
            return 0;
        default:
            return UIE_BAD_CONTROL_TYPE;
        }
    });
}

void setLabel(Control& c, const QString& raw) {
    c.labelText = raw;
    switch (c.kind) {
    case Kind::Command:
        static_cast<QAbstractButton*>(c.body.data())->setText(mnemonicText(raw));
        return;
    case Kind::Radio:
    case Kind::CheckBox: {
        auto* b = static_cast<QAbstractButton*>(c.body.data());
        b->setText(mnemonicText(raw));
        b->resize(b->sizeHint());
        return;
    }
    case Kind::TextMessage: {
        auto* l = static_cast<QLabel*>(c.body.data());
        l->setText(raw);
        l->adjustSize();
        return;
    }
    default:
        if (c.label) {
            c.label->setText(mnemonicText(raw));
            placeLabel(c);
            c.label->setVisible(!raw.isEmpty() && !c.body->isHidden());
        }
    }
}

void setMode(Control& c, bool indicator) {
    c.indicator = indicator;
    QWidget* w = c.body;
    switch (c.kind) {
    case Kind::Numeric:
        c.numeric->setIndicator(indicator);
        break;
    case Kind::String:
        static_cast<QLineEdit*>(w)->setReadOnly(indicator);
        break;
    case Kind::TextBox:
        c.textBox->setReadOnly(indicator);
        break;
    case Kind::Table:
        c.table->tableModel()->editable = !indicator;
        if (indicator)
            c.table->closePersistentEditor(c.table->currentIndex());
        break;
    case Kind::Command:
    case Kind::Radio:
    case Kind::CheckBox:
    case Kind::Ring:
        w->setAttribute(Qt::WA_TransparentForMouseEvents, indicator);
        w->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
        break;
    default:
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Values

int SetCtrlVal(int panel, int control, int value) {
    return setNumber(panel, control, value);
}

int SetCtrlVal(int panel, int control, double value) {
    return setNumber(panel, control, value);
}

int SetCtrlVal(int panel, int control, const char* value) {
    return onControl(panel, control, [&](Control& c) -> int {
        const QString text = QString::fromUtf8(value ? value : "");
        switch (c.kind) {
        case Kind::String:
            static_cast<QLineEdit*>(c.body.data())->setText(text);
            return 0;
        case Kind::TextMessage: {
            auto* l = static_cast<QLabel*>(c.body.data());
            const int h = l->height();
            l->setText(text);
            l->adjustSize();
            l->resize(l->width(), std::max(h, l->height()));
            return 0;
        }
        case Kind::TextBox: {
            // As typed text: appended, '\n' starting a new line.
            QStringList lines = c.textBox->lines();
            QStringList parts = text.split(QLatin1Char('\n'));
            if (lines.isEmpty())
                lines = parts;
            else {
                lines.last() += parts.takeFirst();
                lines += parts;
            }
            c.textBox->setLines(lines);
            return 0;
        }
        default:
            return UIE_BAD_CONTROL_TYPE;
        }
    });
}

int SetCtrlVal(int panel, int control, const std::string& value) {
    return SetCtrlVal(panel, control, value.c_str());
}

int GetCtrlVal(int panel, int control, int* value) {
    double d = 0.0;
    const int r = getNumber(panel, control, &d);
    if (r == 0 && value)
        *value = roundToInt(d);
    return value ? r : UIE_BAD_ATTRIBUTE_VALUE;
}

int GetCtrlVal(int panel, int control, double* value) {
    return getNumber(panel, control, value);
}

int GetCtrlVal(int panel, int control, char* value, std::size_t size) {
    QString text;
    const int r = getText(panel, control, &text);
    if (r < 0) {
        if (value && size > 0)
            value[0] = '\0';
        return r;
    }
    return copyText(text, value, size);
}

int GetCtrlVal(int panel, int control, std::string* value) {
    if (!value)
        return UIE_BAD_ATTRIBUTE_VALUE;
    QString text;
    const int r = getText(panel, control, &text);
    if (r == 0)
        *value = text.toStdString();
    return r;
}

// ---------------------------------------------------------------------------
// Attributes

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    return onControl(panel, control, [&](Control& c) -> int {
        QWidget* w = c.body;
        switch (attribute) {
        case ATTR_DIMMED:
            w->setEnabled(value == 0);
            if (c.label)
                c.label->setEnabled(value == 0);
            return 0;
        case ATTR_VISIBLE:
            w->setVisible(value != 0);
            if (c.label)
                c.label->setVisible(value != 0 && !c.labelText.isEmpty());
            return 0;
        case ATTR_LEFT:
        case ATTR_TOP: {
            QPoint p = w->pos() - c.bodyOffset;
            (attribute == ATTR_LEFT ? p.rx() : p.ry()) = value;
            w->move(p + c.bodyOffset);
            placeLabel(c);
            return 0;
        }
        case ATTR_WIDTH:
        case ATTR_HEIGHT: {
            if (value < 0)
                return UIE_BAD_ATTRIBUTE_VALUE;
            if (boxOf(c))
                return UIE_BAD_ATTRIBUTE; // the box is always 13 x 13
            QSize s = w->size();
            (attribute == ATTR_WIDTH ? s.rwidth() : s.rheight()) = value;
            w->resize(s);
            placeLabel(c);
            return 0;
        }
        case ATTR_CTRL_MODE:
            if (value != VAL_HOT && value != VAL_INDICATOR)
                return UIE_BAD_ATTRIBUTE_VALUE;
            setMode(c, value == VAL_INDICATOR);
            return 0;
        case ATTR_MAX_ENTRY_LENGTH:
            if (c.kind != Kind::String)
                return UIE_BAD_ATTRIBUTE;
            static_cast<QLineEdit*>(w)->setMaxLength(value < 0 ? 32767 : value);
            return 0;
        case ATTR_PRECISION:
            if (!c.numeric)
                return UIE_BAD_ATTRIBUTE;
            if (value < 0 || value > 15)
                return UIE_BAD_ATTRIBUTE_VALUE;
            c.numeric->setDecimals(value);
            return 0;
        case ATTR_DATA_TYPE:
            if (!c.numeric)
                return UIE_BAD_ATTRIBUTE;
            if (value != VAL_INTEGER && value != VAL_DOUBLE)
                return UIE_BAD_ATTRIBUTE_VALUE;
            c.dataType = value;
            c.numeric->setInteger(value == VAL_INTEGER);
            return 0;
        case ATTR_MIN_VALUE:
        case ATTR_MAX_VALUE:
            return SetCtrlAttribute(panel, control, attribute, static_cast<double>(value));
        case ATTR_TABLE_ROW_SELECTION:
            if (!c.table)
                return UIE_BAD_ATTRIBUTE;
            c.table->setRowSelection(value != 0);
            return 0;
        default:
            return UIE_BAD_ATTRIBUTE;
        }
    });
}

int SetCtrlAttribute(int panel, int control, int attribute, double value) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (attribute != ATTR_MIN_VALUE && attribute != ATTR_MAX_VALUE)
            return SetCtrlAttribute(panel, control, attribute, roundToInt(value));
        if (!c.numeric)
            return UIE_BAD_ATTRIBUTE;
        if (std::isnan(value))
            return UIE_BAD_ATTRIBUTE_VALUE;
        double lo = c.numeric->minimum();
        double hi = c.numeric->maximum();
        (attribute == ATTR_MIN_VALUE ? lo : hi) = value;
        if (lo > hi)
            return UIE_BAD_ATTRIBUTE_VALUE;
        c.numeric->setRange(lo, hi);
        return 0;
    });
}

int SetCtrlAttribute(int panel, int control, int attribute, const char* value) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (attribute != ATTR_LABEL_TEXT)
            return UIE_BAD_ATTRIBUTE;
        setLabel(c, QString::fromUtf8(value ? value : ""));
        return 0;
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (!value)
            return UIE_BAD_ATTRIBUTE_VALUE;
        QWidget* w = c.body;
        switch (attribute) {
        case ATTR_DIMMED:
            *value = w->isEnabled() ? 0 : 1;
            return 0;
        case ATTR_VISIBLE:
            *value = w->isHidden() ? 0 : 1;
            return 0;
        case ATTR_LEFT:
            *value = (w->pos() - c.bodyOffset).x();
            return 0;
        case ATTR_TOP:
            *value = (w->pos() - c.bodyOffset).y();
            return 0;
        case ATTR_WIDTH:
            *value = boxOf(c) ? 13 : w->width();
            return 0;
        case ATTR_HEIGHT:
            *value = boxOf(c) ? 13 : w->height();
            return 0;
        case ATTR_CTRL_MODE:
            *value = c.indicator ? VAL_INDICATOR : VAL_HOT;
            return 0;
        case ATTR_MAX_ENTRY_LENGTH:
            if (c.kind != Kind::String)
                return UIE_BAD_ATTRIBUTE;
            *value = static_cast<QLineEdit*>(w)->maxLength();
            return 0;
        case ATTR_PRECISION:
            if (!c.numeric)
                return UIE_BAD_ATTRIBUTE;
            *value = c.numeric->isInteger() ? 0 : c.numeric->decimals();
            return 0;
        case ATTR_DATA_TYPE:
            *value = c.dataType;
            return 0;
        case ATTR_MIN_VALUE:
        case ATTR_MAX_VALUE: {
            double d = 0.0;
            const int r = GetCtrlAttribute(panel, control, attribute, &d);
            if (r == 0)
                *value = roundToInt(d);
            return r;
        }
        case ATTR_TABLE_ROW_SELECTION:
            if (!c.table)
                return UIE_BAD_ATTRIBUTE;
            *value = c.table->rowSelection() ? 1 : 0;
            return 0;
        case ATTR_TABLE_LABEL_HEIGHT:
        case ATTR_TABLE_GRID_TOP: {
            if (!c.table)
                return UIE_BAD_ATTRIBUTE;
            c.table->refreshGeometry();
            const int header =
                c.table->horizontalHeader()->isHidden() ? 0 : c.table->horizontalHeader()->height();
            *value = attribute == ATTR_TABLE_LABEL_HEIGHT ? header
                                                          : c.table->viewport()->geometry().top();
            return 0;
        }
        default:
            return UIE_BAD_ATTRIBUTE;
        }
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, double* value) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (!value)
            return UIE_BAD_ATTRIBUTE_VALUE;
        if (attribute == ATTR_MIN_VALUE || attribute == ATTR_MAX_VALUE) {
            if (!c.numeric)
                return UIE_BAD_ATTRIBUTE;
            *value = attribute == ATTR_MIN_VALUE ? c.numeric->minimum() : c.numeric->maximum();
            return 0;
        }
        int i = 0;
        const int r = GetCtrlAttribute(panel, control, attribute, &i);
        if (r == 0)
            *value = i;
        return r;
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, std::string* value) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (!value)
            return UIE_BAD_ATTRIBUTE_VALUE;
        if (attribute == ATTR_LABEL_TEXT) {
            *value = c.labelText.toStdString();
            return 0;
        }
        if (attribute == ATTR_CALLBACK_NAME) {
            *value = c.callbackName.toStdString();
            return 0;
        }
        return UIE_BAD_ATTRIBUTE;
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, char* value, std::size_t size) {
    std::string s;
    const int r = GetCtrlAttribute(panel, control, attribute, &s);
    if (r < 0) {
        if (value && size > 0)
            value[0] = '\0';
        return r;
    }
    return copyText(QString::fromStdString(s), value, size);
}

// ---------------------------------------------------------------------------
// Rings

int InsertListItem(int panel, int control, int index, const char* label) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (!c.ring)
            return UIE_BAD_CONTROL_TYPE;
        if (index < -1 || index > c.ring->count())
            return UIE_INDEX_OUT_OF_RANGE;
        const QSignalBlocker block(c.ring);
        c.ring->insertItem(index < 0 ? c.ring->count() : index,
                           QString::fromUtf8(label ? label : ""));
        return 0;
    });
}

int GetNumListItems(int panel, int control, int* count) {
    return onControl(panel, control, [&](Control& c) -> int {
        if (!c.ring)
            return UIE_BAD_CONTROL_TYPE;
        if (!count)
            return UIE_BAD_ATTRIBUTE_VALUE;
        *count = c.ring->count();
        return 0;
    });
}
