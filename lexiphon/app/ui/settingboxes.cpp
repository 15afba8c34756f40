/*
 * Ties a check box to one bool of the live settings through a member pointer. Each toggle writes
 * the field at once and, when a stored name is given, also writes the flag to the store, reporting
 * a failed write.
 */
#include "lexiphon/app/ui/settingboxes.h"

#include "lexiphon/app/appcore.h"
#include "lexiphon/settings/settingsstore.h"

#include <QCheckBox>

void mirrorSetting(QCheckBox* box, AppCore& core, bool Settings::*field, const char* storedName) {
    // The box is the connection's context, so the mirroring ends when the box is destroyed.
    QObject::connect(box, &QCheckBox::toggled, box, [&core, field, storedName](bool on) {
        core.settings().*field = on;
        if (!storedName) {
            return;
        }
        if (const Status stored = core.store().writeFlag(QLatin1String(storedName), on); !stored) {
            core.reportFailure(QStringLiteral("设置未能保存："), stored);
        }
    });
}
