#pragma once

#include "app/picture_list.h"
#include "compose/avi_settings.h"
#include "compose/show_file.h"

// The window's show as a show file and back: the settings, and each picture file once, with
// its count and the motion and transition the list gives it.

// Throws pictoreel::Error naming an entry that has no file of its own (an effect's result).
compose::ShowFile showOfWindow(const PictureList &list, const compose::ProprietesAvi &settings);

// The settings a show file sets; the others stay as they are.
void applyShowSettings(const compose::ShowFile &show, compose::ProprietesAvi &settings);

// How long a show file's picture lasts when it is timed in seconds rather than frames.
std::optional<std::int64_t> timeOf(const compose::FilePicture &picture);

// A picture's own motion and transition as the list keeps them; nothing when it sets neither.
std::optional<compose::PictureShow> ownShowOf(const compose::FilePicture &picture,
                                              const compose::ProprietesAvi &settings);
