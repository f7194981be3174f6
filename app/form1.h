#pragma once

#include "app/picture_list.h"
#include "app/scratch_file.h"
#include "compose/avi_settings.h"

#include <QMainWindow>

// The main window. It holds the project state from start to exit.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    compose::ProprietesAvi proprietes_AVI;
    PictureList pictureList;
    // Set by the effects dialog when its picture is to replace the current entry's.
    bool FxChanged = false;
    QString OutputFileName;
    QString ScratchFileName;

private:
    ScratchFile scratchFile;
};
