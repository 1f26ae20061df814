#include "clinicsettings.h"

#include "database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

namespace pelorin::db {

QVariant ClinicSettings::value(Database &database, const QString &name, const QVariant &fallback)
{
    if (!database.isOpen())
        return fallback;
    // Sent as one statement with the name written in by the driver: a prepared one costs a server
    // three round trips (its preparation, its run, its release) for a single read.
    QSqlField field(QStringLiteral("Name"), QMetaType(QMetaType::QString));
    field.setValue(name);
    QSqlQuery q(database.sql());
    if (!q.exec(QStringLiteral("SELECT Value FROM clinic_settings WHERE Name = ") +
                database.sql().driver()->formatValue(field)) ||
        !q.next() || q.value(0).isNull())
        return fallback;
    return q.value(0);
}

bool ClinicSettings::setValue(Database &database, const QString &name, const QVariant &value, QString *error)
{
    QSqlQuery q(database.sql());
    q.prepare(QStringLiteral("INSERT INTO clinic_settings (Name, Value) VALUES (?, ?) "
                             "ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value"));
    q.addBindValue(name);
    q.addBindValue(value.toString());
    if (q.exec())
        return true;
    if (error)
        *error = QStringLiteral("Не удалось сохранить настройку «%1»: %2.").arg(name, describeEngineError(q.lastError().text()));
    return false;
}

} // namespace pelorin::db
