#pragma once

#include <QByteArrayView>
#include <QString>

namespace addvoice {

// The text of an X property of type COMPOUND_TEXT, the ISO 2022 form that
// programs setting only the old WM_NAME (Xt and Xlib ones: xmessage, xterm)
// write. It starts with ASCII on the left half and Latin-1 on the right one;
// escape sequences switch either half to another character set (GB2312,
// JIS X 0208, KS C 5601, the ISO 8859 sets, JIS X 0201), switch to UTF-8 and
// back, or hold a segment in an encoding named inline (Big5, GBK). A
// character that cannot be read becomes U+FFFD; nothing is dropped silently.
QString decodeCompoundText(QByteArrayView bytes);

} // namespace addvoice
