#pragma once

class QApplication;

namespace widgets {

// Gives every window of the program the program's icon, from the PNGs the
// build compiled into it (":/icon/<size>x<size>/<name>.png"); a build without
// them leaves the windows as they are.
void setProgramIcon(QApplication& app, const char* name);

} // namespace widgets
