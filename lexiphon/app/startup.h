#pragma once

#include <QString>

class Prompts;

// The letter recordings must be present, and lame when the Encoder setting
// chooses the program; otherwise the message, naming what is missing (lame
// only when the setting chooses it), with a line that says where it was
// looked for, is shown and false returned (the program then ends). chinese:
// that line in Chinese, as the window says it.
bool checkPrerequisites(const QString& programFolder, const QString& encoderSetting,
                        Prompts& prompts, bool chinese = false);

// Creates tmp/ and the default output folder when they are missing.
void makeWorkFolders(const QString& programFolder);
