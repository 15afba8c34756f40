#pragma once

#include <QString>

class Prompts;

// lame and the letter/ recordings must be present; otherwise the message is
// shown and false returned (the program then ends).
bool checkPrerequisites(const QString& programFolder, Prompts& prompts);

// Creates tmp/ and output/ in the program folder when they are missing.
void makeWorkFolders(const QString& programFolder);
