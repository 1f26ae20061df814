#pragma once

#include <QList>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

namespace pelorin::db {

// Binds a value by position to a prepared statement that is run again and again.
//
// QSqlResult files every value bound by position under a name it makes for it (":N" through
// QString::arg, then a lookup in a hash of such names), and a walk's posts bind tens of values
// each: that was a third of a maintenance run. Once a statement has had all its values bound, the
// driver reads them from one list by position; later rows only replace them there. A statement
// prepared again starts with no values, and binds as usual.
inline void bindAt(QSqlQuery &query, int position, const QVariant &value)
{
    struct Access : QSqlResult
    {
        static QList<QVariant> &values(const QSqlResult *result)
        {
            constexpr auto boundValues = &Access::boundValues;
            return (result->*boundValues)();
        }
    };
    if (const QSqlResult *result = query.result()) {
        QList<QVariant> &values = Access::values(result);
        if (position < values.size()) {
            values[position] = value;
            return;
        }
    }
    query.bindValue(position, value);
}

} // namespace pelorin::db
