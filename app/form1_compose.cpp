// "Create AVI": the composition run with this window's dialogs and progress bar.
#include "app/form1.h"
#include "app/window_compose_host.h"

#include "compose/composition.h"

void TForm1::Btn_CreateClick()
{
    WindowComposeHost host(this, ProgressBar1);
    reportingErrors([&] {
        compose::BuildFrameList(compose::PicturesInMemory(pictureList.allPictures()),
                                pictureList.RepetitionCounts(), proprietes_AVI, host);
    });
}
