#pragma once

#include <QFileDialog>

class QLabel;

namespace dialogs {

// A file dialog with a picture preview pane beside the file list: the file under the cursor
// is shown scaled into the pane. Always the non-native dialog, so the pane exists
// everywhere and tests can fill the dialog.
class PictureFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    PictureFileDialog(QWidget *parent, AcceptMode mode);

    // Sets the file types from a "Description|patterns|..." filter.
    void setFilter(const QString &filter);
    // The chosen file type, counted from 1 in the order of the filter.
    int filterIndex() const;
    void setFilterIndex(int index);

private:
    void showPreview(const QString &path);

    QLabel *preview;
};

} // namespace dialogs
