#include "platform/UserSettings.h"

#include <QSettings>

namespace {

// Named here, not taken from the application object, so that the command line and the
// tests read the store the window writes.
const QString kOrganization = QStringLiteral("Orvex");
const QString kApplication = QStringLiteral("Orvex Customization Tool");

} // namespace

QVariant ReadUserSetting(const QString& qsKey, const QVariant& defaultValue)
{
    const QSettings settings(kOrganization, kApplication);
    return settings.value(qsKey, defaultValue);
}

void WriteUserSetting(const QString& qsKey, const QVariant& value)
{
    QSettings settings(kOrganization, kApplication);
    settings.setValue(qsKey, value);
}
