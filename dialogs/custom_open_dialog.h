#pragma once

#include <QFileDialog>
#include <QFlags>
#include <vector>

// An open dialog whose button and label captions are properties and whose standard control
// groups can be hidden one at a time. The captions and groups are applied every time the
// dialog is shown, before the user can act on it.
class TCustomOpenDialog : public QFileDialog
{
    Q_OBJECT

public:
    enum TEnhancedOption {
        ofOKButton = 0x01,
        ofCancelButton = 0x02,
        ofDrive = 0x04,
        ofFileName = 0x08,
        ofFileType = 0x10,
    };
    Q_DECLARE_FLAGS(TEnhancedOptions, TEnhancedOption)

    // The standard open dialog's control identifiers.
    enum ControlId {
        IDOK = 1,
        IDCANCEL = 2,
        pshHelp = 1038,
        chx1 = 1040, // read-only check box
        stc2 = 1089, // file type label
        stc3 = 1090, // file name label
        stc4 = 1091, // folder label
        cmb1 = 1136, // file type box
        cmb2 = 1137, // folder box
        edt1 = 1152, // file name box
    };

    // One adjustment made to the dialog's controls when it is shown.
    struct ControlStep
    {
        enum Kind { HideControl, SetControlText };
        Kind kind;
        int controlId;
        QString text;
        bool operator==(const ControlStep &) const = default;
    };

    explicit TCustomOpenDialog(QWidget *owner = nullptr);

    const QString &OKText() const { return FOKText; }
    void setOKText(const QString &text) { FOKText = text; }
    const QString &CancelText() const { return FCancelText; }
    void setCancelText(const QString &text) { FCancelText = text; }
    const QString &DriveText() const { return FDriveText; }
    void setDriveText(const QString &text) { FDriveText = text; }
    const QString &FileNameText() const { return FFileNameText; }
    void setFileNameText(const QString &text) { FFileNameText = text; }
    const QString &FileTypeText() const { return FFileTypeText; }
    void setFileTypeText(const QString &text) { FFileTypeText = text; }
    const QString &ReadOnlyText() const { return FReadOnlyText; }
    void setReadOnlyText(const QString &text) { FReadOnlyText = text; }
    const QString &HelpText() const { return FHelpText; }
    void setHelpText(const QString &text) { FHelpText = text; }
    TEnhancedOptions EnhancedOptions() const { return FEnhancedOptions; }
    void setEnhancedOptions(TEnhancedOptions options) { FEnhancedOptions = options; }

    // Sets the file types from a "Description|patterns|..." filter.
    void setFilter(const QString &filter);
    // Shows the dialog modally; true when the user chose a file.
    bool Execute();
    // The full name of the chosen file.
    QString FileName() const;

    // The adjustments that showing the dialog makes, in the order it makes them: the absent
    // groups are hidden first, then every caption is sent, whether or not its control is
    // shown or present.
    std::vector<ControlStep> controlSteps() const;

protected:
    void showEvent(QShowEvent *event) override;
    virtual void DoShow();

private:
    void applyStep(const ControlStep &step);
    void setBuddy(int labelId, int fieldId);
    QWidget *control(int controlId) const;

    QString FOKText;
    QString FCancelText;
    QString FDriveText;
    QString FFileNameText;
    QString FFileTypeText;
    QString FReadOnlyText;
    QString FHelpText;
    TEnhancedOptions FEnhancedOptions;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCustomOpenDialog::TEnhancedOptions)
