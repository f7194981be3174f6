#pragma once

class QWidget;

// Runs the AVI extractor: a fresh extractor dialog shown modally over `owner` and destroyed
// when it closes. It drives the player of the frame capture window; when no capture window
// exists yet, one is made for this run only.
void runAviExtractor(QWidget *owner);
