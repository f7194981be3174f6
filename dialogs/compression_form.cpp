/*
 * Builds the button row and the first form rows of a compression dialog without connecting any
 * signal; the caller connects the buttons it receives through the reference parameters and adds
 * its further rows below.
 */
#include "dialogs/compression_form.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

QDialogButtonBox *compressionButtons(QPushButton *&ok, QPushButton *&cancel)
{
    auto *buttons = new QDialogButtonBox;
    ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    return buttons;
}

QFormLayout *compressionForm(QDialog *dialog, QComboBox *compressors, QSlider *quality,
                             QLabel *qualityValue)
{
    auto *qualityRow = new QHBoxLayout;
    qualityRow->addWidget(quality);
    qualityRow->addWidget(qualityValue);
    // Constructing the form with the dialog installs it as the dialog's layout, so the dialog must
    // not have one yet; widgets in rows added later become its children.
    auto *form = new QFormLayout(dialog);
    form->addRow(QStringLiteral("&Compressor:"), compressors);
    // The field is a layout, so the label needs its buddy set to show its access key.
    auto *qualityLabel = new QLabel(QStringLiteral("Compression &Quality:"));
    qualityLabel->setBuddy(quality);
    form->addRow(qualityLabel, qualityRow);
    return form;
}
