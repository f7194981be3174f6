/*
 * Builds a scrolling help page from three fixed text tables. The constructor sets the dialog's
 * font and colours, puts headings and text boxes at pixel positions on a page, and hands that page
 * to a scroll area that fills the dialog. The page has no layout, so a longer table or a moved box
 * means adjusting the coordinates and the page size by hand.
 */
#include "dialogs/form6.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const char *const buttonsText[] = {
    "Add Images : Add images to the list (bitmap, jpeg or Gif).",
    "Remove images : Remove selected images from the list.",
    "Down: Move the selected image in the list down.",
    "Up: Move the selected image up.",
    "Properties : Open the properties frame",
    "Create AVI: Create the avi files on your disk",
    "FX : Open the box allowing you to add FX to your images",
    "AVI Extractor : Open the dialog box allowing you to extract images from AVI",
};

const char *const menusText[] = {
    "FILE",
    "",
    "New : Clear all images",
    "Open : Add images to the list",
    "Save as : Save the selected image in many formats",
    "Create AVI : Assemble the image into an avi file",
    "Exit : Exit",
    "",
    "ABOUT",
    "",
    "Pictoreel : Open the about box.",
};

const char *const extractorText[] = {
    "BUTTONS",
    "",
    "Play : Play the avi file",
    "Stop : Stop at the current frame",
    "<< >> : Move one frame back or froward",
    "",
    "Extract : Extract the frames identified in the edit box and save them into",
    "              the selected format.",
};

// Sizes are in pixels so that the text keeps its proportion to the pixel coordinates used on the
// page.
QFont pixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont headingFont(int pixels)
{
    return pixelFont(QStringLiteral("Swis721 BlkCn BT"), pixels, true);
}

void addHeading(QWidget *page, const char *text, int x, int y, const QFont &font)
{
    auto *heading = new QLabel(QLatin1String(text), page);
    heading->setFont(font);
    heading->move(x, y);
}

// The array is taken by reference so that its length is known and the loop needs no count or end
// marker.
template <std::size_t N>
QPlainTextEdit *addTextBox(QWidget *page, const char *const (&lines)[N], QRect geometry)
{
    auto *box = new QPlainTextEdit(page);
    box->setGeometry(geometry);
    box->setFrameShape(QFrame::NoFrame);
    box->setBackgroundVisible(false);
    // With the viewport left unfilled, the page's colour shows behind the text.
    box->viewport()->setAutoFillBackground(false);
    // Without wrapping, one table entry stays one line; an empty entry gives a blank line.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList text;
    for (const char *line : lines)
        text.append(QLatin1String(line));
    box->setPlainText(text.join(u'\n'));
    return box;
}

} // namespace

TForm6::TForm6(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Pictoreel Help File"));
    resize(673, 531);
    // Children without a font of their own inherit this one: Memo2 and Memo3 keep 11 pixels, while
    // Memo1 is given 13 below.
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    colours.setColor(QPalette::Text, colours.color(QPalette::ToolTipText));
    setPalette(colours);

    auto *page = new QWidget;
    // The lowest box ends at 531 + 129 = 660 and the widest reaches 38 + 609 = 647, so this size
    // holds all three.
    page->setMinimumSize(650, 670);
    addHeading(page, "Help file", 22, 6, headingFont(24));
    addHeading(page, "Buttons", 46, 54, headingFont(21));
    Memo1 = addTextBox(page, buttonsText, {46, 91, 585, 142});
    Memo1->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 13));
    addHeading(page, "Menus", 38, 240, headingFont(21));
    Memo2 = addTextBox(page, menusText, {38, 280, 609, 185});
    addHeading(page, "Images Extractor", 38, 491, headingFont(21));
    Memo3 = addTextBox(page, extractorText, {38, 531, 609, 129});
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo3->setObjectName(QStringLiteral("Memo3"));

    auto *scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    // The page was created without a parent; the scroll area takes ownership of it here.
    scroller->setWidget(page);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
}
