/*
 * Adapts Qt's file dialog so that captions can be replaced and parts hidden through numeric
 * control ids. On showing, the options and texts are first turned into a plain list of steps,
 * which is then applied one by one to the widgets. Fields and labels are found by object name and
 * buttons by role inside Qt's own dialog. An id without a matching widget is passed over.
 */
#include "dialogs/custom_open_dialog.h"

#include "dialogs/file_filter.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>

TCustomOpenDialog::TCustomOpenDialog(QWidget *owner)
    : QFileDialog(owner)
    , FOKText(QStringLiteral("&Open"))
    , FCancelText(QStringLiteral("Cancel"))
    , FDriveText(QStringLiteral("Look &in"))
    , FFileNameText(QStringLiteral("File &name"))
    , FFileTypeText(QStringLiteral("File &type"))
    , FReadOnlyText(QStringLiteral("Open as &read-only"))
    , FHelpText(QStringLiteral("&Help"))
    , FEnhancedOptions(ofOKButton | ofCancelButton | ofDrive | ofFileName | ofFileType)
{
    // control() searches for child widgets that a native dialog does not have. Qt asks for this
    // option to be set before other properties are changed.
    setOption(DontUseNativeDialog);
    setAcceptMode(AcceptOpen);
    setFileMode(ExistingFile);
}

void TCustomOpenDialog::setFilter(const QString &filter)
{
    setNameFilters(dialogs::nameFiltersFrom(filter));
}

bool TCustomOpenDialog::Execute()
{
    return exec() == Accepted;
}

QString TCustomOpenDialog::FileName() const
{
    const QStringList files = selectedFiles();
    // ExistingFile mode allows one file, so the first entry is the whole selection.
    return files.isEmpty() ? QString() : files.first();
}

// Touches no widget, so the list can be examined without showing the dialog. With just ofDrive
// missing it holds two hide steps, for stc4 and cmb2, then the seven captions, which are listed
// even for hidden controls.
std::vector<TCustomOpenDialog::ControlStep> TCustomOpenDialog::controlSteps() const
{
    std::vector<ControlStep> steps;
    const auto hide = [&](std::initializer_list<int> ids) {
        for (int id : ids)
            steps.push_back({ControlStep::HideControl, id, {}});
    };
    if (!FEnhancedOptions.testFlag(ofOKButton))
        hide({IDOK});
    if (!FEnhancedOptions.testFlag(ofCancelButton))
        hide({IDCANCEL});
    // A label and its field are hidden as a pair, so that neither is left standing alone.
    if (!FEnhancedOptions.testFlag(ofDrive))
        hide({stc4, cmb2});
    if (!FEnhancedOptions.testFlag(ofFileName))
        hide({stc3, edt1});
    if (!FEnhancedOptions.testFlag(ofFileType))
        hide({stc2, cmb1});

    const std::pair<int, QString> captions[] = {
        {IDOK, FOKText},       {IDCANCEL, FCancelText}, {chx1, FReadOnlyText},
        {stc2, FFileTypeText}, {stc3, FFileNameText},   {stc4, FDriveText},
        {pshHelp, FHelpText},
    };
    for (const auto &[id, text] : captions)
        steps.push_back({ControlStep::SetControlText, id, text});
    return steps;
}

void TCustomOpenDialog::showEvent(QShowEvent *event)
{
    // The base class goes first, so that its own show handling is done before the steps change the
    // widgets. The steps are applied again on a later showing.
    QFileDialog::showEvent(event);
    DoShow();
}

void TCustomOpenDialog::DoShow()
{
    for (const ControlStep &step : controlSteps())
        applyStep(step);
}

void TCustomOpenDialog::applyStep(const ControlStep &step)
{
    if (step.kind == ControlStep::SetControlText) {
        // The labels and buttons of the file dialog take their texts through setLabelText,
        // which also keeps them when the dialog updates its buttons later.
        switch (step.controlId) {
        case IDOK:
            setLabelText(Accept, step.text);
            return;
        case IDCANCEL:
            setLabelText(Reject, step.text);
            return;
        case stc2:
            setLabelText(FileType, step.text);
            setBuddy(stc2, cmb1);
            return;
        case stc3:
            // Qualified because the plain name would mean this class's own FileName method, not
            // the label constant.
            setLabelText(QFileDialog::FileName, step.text);
            setBuddy(stc3, edt1);
            return;
        case stc4:
            setLabelText(LookIn, step.text);
            setBuddy(stc4, cmb2);
            return;
        default:
            return; // the read-only box and the Help button are not part of this dialog
        }
    }
    if (QWidget *widget = control(step.controlId))
        widget->hide();
}

void TCustomOpenDialog::setBuddy(int labelId, int fieldId)
{
    // A label shows an "&" as the underlined access key only when it has a buddy, which
    // Alt+letter then focuses; the file dialog gives its labels none of their own.
    if (auto *label = qobject_cast<QLabel *>(control(labelId)))
        label->setBuddy(control(fieldId));
}

// The object names belong to the inside of Qt's dialog, not to its public interface, so a change
// of Qt version can break the lookup. The result is then nullptr, which callers must allow for.
QWidget *TCustomOpenDialog::control(int controlId) const
{
    const auto button = [this](QDialogButtonBox::ButtonRole role) -> QWidget * {
        const auto *box = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (!box)
            return nullptr;
        // The role identifies a button because its caption can be replaced. The first button with
        // the role is taken.
        for (QAbstractButton *candidate : box->buttons())
            if (box->buttonRole(candidate) == role)
                return candidate;
        return nullptr;
    };
    switch (controlId) {
    case IDOK:
        return button(QDialogButtonBox::AcceptRole);
    case IDCANCEL:
        return button(QDialogButtonBox::RejectRole);
    case stc2:
        return findChild<QWidget *>(QStringLiteral("fileTypeLabel"));
    case stc3:
        return findChild<QWidget *>(QStringLiteral("fileNameLabel"));
    case stc4:
        return findChild<QWidget *>(QStringLiteral("lookInLabel"));
    case cmb1:
        return findChild<QWidget *>(QStringLiteral("fileTypeCombo"));
    case cmb2:
        return findChild<QWidget *>(QStringLiteral("lookInCombo"));
    case edt1:
        return findChild<QWidget *>(QStringLiteral("fileNameEdit"));
    default:
        return nullptr;
    }
}
