#pragma once

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSlider;

// OK (the default) and Cancel, with the object names the compression dialogs' tests find.
QDialogButtonBox *compressionButtons(QPushButton *&ok, QPushButton *&cancel);

// The form of a compression dialog with its first two rows: the compressor and the quality
// slider beside its value.
QFormLayout *compressionForm(QDialog *dialog, QComboBox *compressors, QSlider *quality,
                             QLabel *qualityValue);
