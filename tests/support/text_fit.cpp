#include "tests/support/text_fit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

namespace {

// The caption as shown: "&x" is an underlined x, "&&" one "&".
QString shownText(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// The width of the widest line.
int textWidth(const QWidget *widget, const QString &shown)
{
    int widest = 0;
    for (const QString &line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// The width a label gives its text.
int labelRoom(const QLabel *label)
{
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0
            ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
            : 0;
    return label->contentsRect().width() - 2 * label->margin() - indent;
}

// The width a button's style leaves for its caption and icon.
int buttonRoom(const QAbstractButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const bool isCheck
        = qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button);
    const QStyle::SubElement contents = qobject_cast<const QRadioButton *>(button)
        ? QStyle::SE_RadioButtonContents
        : isCheck ? QStyle::SE_CheckBoxContents
                  : QStyle::SE_PushButtonContents;
    int room = button->style()->subElementRect(contents, &option, button).width();
    // A push button's caption keeps the style's margin from the frame.
    if (!isCheck)
        room -= button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

// The control's name, or its caption when it has none.
QString nameOf(const QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return QLatin1Char('"') + label->text() + QLatin1Char('"');
    return QLatin1String(widget->metaObject()->className());
}

QString describe(const QWidget *widget, const QString &caption, int needs, int has)
{
    return QStringLiteral("%1 \"%2\" needs %3, has %4")
        .arg(nameOf(widget), caption)
        .arg(needs)
        .arg(has);
}

// Labels, buttons and fields: what shows a text or takes one.
bool showsText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().trimmed().isEmpty();
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

// Where a control shows something: a left-aligned label only as far as its text reaches
// (spaces at its end show nothing), any other control all over.
QRect shownArea(const QWidget *widget)
{
    const auto *label = qobject_cast<const QLabel *>(widget);
    if (!label || !(label->alignment() & Qt::AlignLeft))
        return widget->geometry();
    const QString shown = label->text();
    int end = int(shown.size());
    while (end > 0 && shown[end - 1].isSpace())
        --end;
    const int reach = label->width() - labelRoom(label)
        + label->fontMetrics().horizontalAdvance(shown.left(end));
    QRect area = widget->geometry();
    area.setWidth(std::min(area.width(), reach));
    return area;
}

// Controls of one parent that lie over each other, so that one hides the other's text.
QStringList overlaps(const QWidget *window)
{
    QStringList found;
    QList<const QWidget *> parents {window};
    for (const QWidget *child : window->findChildren<QWidget *>())
        parents << child;
    for (const QWidget *parent : parents) {
        QList<const QWidget *> controls;
        for (const QObject *child : parent->children()) {
            const auto *widget = qobject_cast<const QWidget *>(child);
            if (widget && !widget->isWindow() && widget->isVisibleTo(window) && showsText(widget))
                controls << widget;
        }
        for (qsizetype i = 0; i < controls.size(); ++i)
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                if (shownArea(controls[i]).intersects(shownArea(controls[j])))
                    found << QStringLiteral("%1 and %2 overlap")
                                 .arg(nameOf(controls[i]), nameOf(controls[j]));
    }
    return found;
}

} // namespace

QStringList cutOffTexts(const QWidget *window)
{
    QStringList cut = overlaps(window);
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        const QString caption = label->text();
        if (!label->isVisibleTo(window) || caption.isEmpty() || label->wordWrap()
            || Qt::mightBeRichText(caption))
            continue;
        // A label without a buddy shows its "&" as it stands.
        const int needs = textWidth(label, label->buddy() ? shownText(caption) : caption);
        if (needs > labelRoom(label))
            cut << describe(label, caption, needs, labelRoom(label));
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(window) || button->text().isEmpty())
            continue;
        const int needs = textWidth(button, shownText(button->text()));
        if (needs > buttonRoom(button))
            cut << describe(button, button->text(), needs, buttonRoom(button));
    }
    return cut;
}
