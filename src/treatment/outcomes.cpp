#include "outcomes.h"

#include "database.h"
#include "fieldvalue.h"
#include "texts.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <thread>

namespace pelorin::treatment {

namespace {

// A course as the procedure table gives it, before the examinations are looked at.
struct CourseRow
{
    qint64 patient = 0;
    qint64 course = 0;
    int procedures = 0;
    qint64 dose = 0;
    QDate start;
    QDate end;
    QString name;
    QVariant card;
};

// One examination with both indices in tenths; nullopt: no score of that index is filled in.
struct ExamRow
{
    qint64 key = 0;
    QDate date;
    std::optional<qint64> pasi;
    std::optional<qint64> scorad;
};

// The rows of one reading. On the database file they are stepped through SQLite itself: at 100,000
// patients the procedures are three million rows, and QtSql's QVariant for every value cost most of
// the reading. On the server QtSql reads them; the values are the same either way.
class Rows
{
public:
    explicit Rows(db::Database &database) : m_database(&database), m_handle(database.sqliteHandle()) {}
    // Rows of a connection of SQLite's own.
    explicit Rows(sqlite3 *handle) : m_handle(handle) {}
    ~Rows()
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
    }
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    // The connection SQLite's own functions work on; none on the server.
    sqlite3 *handle() const { return m_handle; }

    bool exec(const QString &sql, std::initializer_list<qint64> values = {})
    {
        if (m_stmt) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
        if (m_handle) {
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
                m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
                return false;
            }
            int n = 0;
            for (qint64 v : values)
                sqlite3_bind_int64(m_stmt, ++n, v);
            return true;
        }
        m_query.emplace(m_database->sql());
        m_query->setForwardOnly(true);
        bool ok = m_query->prepare(sql);
        for (qint64 v : values)
            m_query->addBindValue(v);
        if (!ok || !m_query->exec()) {
            m_error = m_query->lastError().text();
            return false;
        }
        return true;
    }

    // False at the end and when the reading broke off (then error() says why).
    bool next()
    {
        if (m_stmt) {
            const int rc = sqlite3_step(m_stmt);
            if (rc == SQLITE_ROW)
                return true;
            if (rc != SQLITE_DONE)
                m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
            return false;
        }
        if (m_query->next())
            return true;
        if (m_query->lastError().isValid())
            m_error = m_query->lastError().text();
        return false;
    }

    bool isNull(int column) const
    {
        return m_stmt ? sqlite3_column_type(m_stmt, column) == SQLITE_NULL : m_query->isNull(column);
    }

    // A whole number; a blank reads as 0.
    qint64 integer(int column) const
    {
        return m_stmt ? sqlite3_column_int64(m_stmt, column) : m_query->value(column).toLongLong();
    }

    QVariant value(int column) const
    {
        if (!m_stmt)
            return m_query->value(column);
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, column);
        default:
            return text(column);
        }
    }

    // A stored date. The common "yyyy-MM-dd" is read digit by digit: the examinations are a million.
    QDate date(int column) const
    {
        if (m_stmt && sqlite3_column_type(m_stmt, column) == SQLITE_TEXT &&
            sqlite3_column_bytes(m_stmt, column) == 10) {
            // Anything unusual (a day that does not exist among them) is left to the common reading.
            if (const QDate d = isoDate(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column)));
                d.isValid())
                return d;
        }
        return db::fromStorage(db::FieldType::Date, value(column)).toDate();
    }

    const QString &error() const { return m_error; }

    // "yyyy-MM-dd" with digits where digits go.
    static bool looksIso(const char *t)
    {
        for (int i = 0; i < 10; ++i) {
            if (i == 4 || i == 7 ? t[i] != '-' : (t[i] < '0' || t[i] > '9'))
                return false;
        }
        return true;
    }
    static QDate isoDate(const char *t)
    {
        if (!looksIso(t))
            return {};
        auto n = [t](int from, int count) {
            int v = 0;
            for (int i = from; i < from + count; ++i)
                v = v * 10 + (t[i] - '0');
            return v;
        };
        return QDate(n(0, 4), n(5, 2), n(8, 2));
    }

private:
    QString text(int column) const
    {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, column));
    }

    db::Database *m_database = nullptr;
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    std::optional<QSqlQuery> m_query;
    QString m_error;
};

// num / den rounded to the nearest whole number, halves to the even neighbour; den > 0.
qint64 divideHalfEven(qint64 num, qint64 den)
{
    qint64 q = num / den;
    qint64 r = num % den;
    if (r < 0) {
        r += den;
        --q;
    }
    if (2 * r > den || (2 * r == den && (q % 2 != 0)))
        ++q;
    return q;
}

// Every sum of the index formulas is read with its blanks as 0, as the examination's own fields are.
QString z(const char *field)
{
    return QStringLiteral("COALESCE(%1, 0)").arg(db::quoteIdentifier(QString::fromLatin1(field)));
}

QString anyOf(std::initializer_list<const char *> fields)
{
    QStringList quoted;
    for (const char *f : fields)
        quoted << db::quoteIdentifier(QString::fromLatin1(f));
    return QStringLiteral("CASE WHEN COALESCE(%1) IS NULL THEN 0 ELSE 1 END").arg(quoted.join(QLatin1Char(',')));
}

// The procedures in creation order with each one's dose (Doza's own sum, Power × Time over the three
// units). They are gathered into courses as they come, so the database never sorts the whole table:
// on the file the key is the table's own order and the read is one pass over it.
// A stretch of the table's keys, [from, to); the whole table reads without one.
QString proceduresSql(bool stretch)
{
    const QString dose = QStringLiteral("CAST(%1 * %2 + %3 * %4 + %5 * %6 AS BIGINT)")
                             .arg(z("Power1"), z("Time1"), z("Power2"), z("Time2"), z("Power3"), z("Time3"));
    const QString key = db::quoteIdentifier(QString::fromLatin1(db::kHiddenRowKey));
    return QStringLiteral("SELECT \"ID_man\", COALESCE(\"Id_kurs\", 0), %1, \"Date\" FROM lech_puva "
                          "WHERE \"ID_man\" IS NOT NULL%3 ORDER BY %2")
        .arg(dose, key, stretch ? QStringLiteral(" AND %1 >= ? AND %1 < ?").arg(key) : QString());
}

// The examinations with both indices, in the order of the patient index (no sort of the whole table;
// each patient's few are put in date order afterwards); an index none of whose scores is filled in is
// blank. PASI × 10 is a whole number (region weights 1..4 tenths). SCORAD comes as 2·B1 + 35·B + 10·C,
// ten times round(B1/5 + 7·B/2 + C) before the rounding, or 0 when B and C are 0.
QString examsSql()
{
    auto region = [](const char *e, const char *i, const char *s, const char *area, int weight) {
        return QStringLiteral("%1 * (%2 + %3 + %4) * %5").arg(weight).arg(z(e), z(i), z(s), z(area));
    };
    const QString pasi10 =
        QStringList{region("Bb11", "Bb12", "Bb13", "Bb14", 1), region("Bb21", "Bb22", "Bb23", "Bb24", 2),
                    region("Bb41", "Bb42", "Bb43", "Bb44", 3), region("Bb31", "Bb32", "Bb33", "Bb34", 4)}
            .join(QStringLiteral(" + "));
    const QString pasiFilled = anyOf({"Bb11", "Bb12", "Bb13", "Bb14", "Bb21", "Bb22", "Bb23", "Bb24", "Bb31", "Bb32",
                                      "Bb33", "Bb34", "Bb41", "Bb42", "Bb43", "Bb44"});
    const QString intensity = QStringList{z("B2"), z("B3"), z("B4"), z("B5"), z("B6"), z("B7")}.join(QLatin1Char('+'));
    const QString subjective = z("B8") + QLatin1Char('+') + z("B9");
    const QString scoradFilled = anyOf({"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8", "B9"});
    const QString scorad = QStringLiteral("CASE WHEN %1 + %2 = 0 THEN 0 ELSE 2 * %3 + 35 * (%1) + 10 * (%2) END")
                               .arg(intensity, subjective, z("B1"));
    return QStringLiteral("SELECT \"ID_man\", \"ID\", \"Date\", CASE WHEN %1 = 1 THEN %2 END, "
                          "CASE WHEN %3 = 1 THEN %4 END FROM osmotr_1 "
                          "WHERE \"ID_man\" IS NOT NULL AND \"Date\" IS NOT NULL ORDER BY \"ID_man\", \"ID\"")
        .arg(pasiFilled, pasi10, scoradFilled, scorad);
}

// SCORAD in tenths from ten times its unrounded value: rounded half to even to a whole number.
qint64 scoradTenths(qint64 unrounded10)
{
    return 10 * divideHalfEven(unrounded10, 10);
}

using IndexOf = std::optional<qint64> ExamRow::*;

// Baseline, outcome and improvement of one index over one course. The examinations are in date
// order, then in creation order, so "last" and "first" below are the order of the patient's visits.
IndexOutcome indexOutcome(const CourseRow &c, const QList<ExamRow> &exams, IndexOf index)
{
    IndexOutcome o;
    if (!c.start.isValid() || !c.end.isValid())
        return o;
    const QDate earliest = c.start.addDays(-kOutcomeWindowDays);
    const QDate latest = c.end.addDays(kOutcomeWindowDays);
    qsizetype base = -1;
    for (qsizetype i = 0; i < exams.size(); ++i) {
        const ExamRow &e = exams.at(i);
        if (e.date >= earliest && e.date <= c.start && (e.*index).value_or(0) > 0)
            base = i;
    }
    if (base < 0) {
        for (qsizetype i = 0; i < exams.size() && base < 0; ++i) {
            const ExamRow &e = exams.at(i);
            if (e.date >= c.start && e.date <= c.end && (e.*index).value_or(0) > 0)
                base = i;
        }
    }
    // The outcome is looked for after the baseline's visit, so that one visit is never both.
    qsizetype result = -1;
    for (qsizetype i = base + 1; i < exams.size() && result < 0; ++i) {
        const ExamRow &e = exams.at(i);
        if (e.date >= c.end && e.date <= latest && (e.*index).has_value())
            result = i;
    }
    if (result < 0 && base >= 0) {
        for (qsizetype i = base + 1; i < exams.size(); ++i) {
            const ExamRow &e = exams.at(i);
            if (e.date > exams.at(base).date && e.date >= c.start && e.date <= c.end && (e.*index).has_value())
                result = i;
        }
    }
    if (base >= 0) {
        o.baseline = *(exams.at(base).*index);
        o.baselineDate = exams.at(base).date;
    }
    if (result >= 0) {
        o.outcome = *(exams.at(result).*index);
        o.outcomeDate = exams.at(result).date;
    }
    if (o.baseline && o.outcome)
        o.improvement = divideHalfEven(1000 * (*o.baseline - *o.outcome), *o.baseline);
    return o;
}

std::optional<double> median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::optional<double> share(int part, int whole)
{
    if (whole == 0)
        return std::nullopt;
    return double(divideHalfEven(qint64(part) * 1000, whole)) / 10.0;
}

// "75,5", "-12,0", "100,0": percentages always with their one decimal.
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

QVariant number(std::optional<double> v)
{
    return v ? QVariant(*v) : QVariant();
}

QVariant tenths(std::optional<qint64> v)
{
    return v ? QVariant(double(*v) / 10.0) : QVariant();
}

QVariant reached(const IndexOutcome &o, int percent)
{
    const std::optional<bool> r = o.reaches(percent);
    return r ? QVariant(*r ? QStringLiteral("да") : QStringLiteral("нет")) : QVariant();
}

QVariant improvementCell(const IndexOutcome &o)
{
    return o.improvement ? QVariant(double(*o.improvement) / 10.0) : QVariant(QString::fromUtf8(kNoData));
}

enum CourseColumn {
    ColPatient,
    ColCard,
    ColCourse,
    ColStart,
    ColEnd,
    ColProcedures,
    ColDose,
    ColPasiBefore,
    ColPasiAfter,
    ColPasiImprovement,
    ColScoradBefore,
    ColScoradAfter,
    ColScoradImprovement,
    ColPasi50,
    ColPasi75,
    ColPasi90,
    ColScorad50,
    ColScorad75,
    ColRemission,
    CourseColumnCount
};

enum SummaryColumn {
    SumYear,
    SumCourses,
    SumPatients,
    SumWithData,
    SumWithPasi,
    SumPasi75,
    SumWithScorad,
    SumScorad50,
    SumMedianProcedures,
    SumMedianDose,
    SumMedianRemission,
    SummaryColumnCount
};

} // namespace

QStringList courseTexts(const CourseOutcome &c)
{
    const QVariantList cells = courseCells(c);
    QStringList texts;
    for (int i = 0; i < cells.size(); ++i) {
        if (i == ColDose)
            texts << text::doseText(c.dose);
        else if ((i == ColPasiImprovement || i == ColScoradImprovement) && cells.at(i).typeId() == QMetaType::Double)
            texts << oneDecimal(cells.at(i).toDouble());
        else
            texts << cellText(cells.at(i));
    }
    return texts;
}

QStringList summaryTexts(const YearSummary &s)
{
    const QVariantList cells = summaryCells(s);
    QStringList texts;
    for (int i = 0; i < cells.size(); ++i) {
        if (i == SumMedianDose && s.medianDose)
            texts << text::doseText(text::roundHalfEven(*s.medianDose));
        else if ((i == SumPasi75 || i == SumScorad50) && cells.at(i).isValid())
            texts << oneDecimal(cells.at(i).toDouble());
        else
            texts << cellText(cells.at(i));
    }
    return texts;
}

namespace {

QByteArray csvCell(const QString &text)
{
    QString t = text;
    if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n'))) {
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        t = QLatin1Char('"') + t + QLatin1Char('"');
    }
    return t.toUtf8();
}

QByteArray csvLine(const QStringList &cells)
{
    QByteArrayList parts;
    for (const QString &c : cells)
        parts << csvCell(c);
    return parts.join(';') + '\n';
}

} // namespace

std::optional<bool> IndexOutcome::reaches(int percent) const
{
    if (!improvement)
        return std::nullopt;
    return *improvement >= qint64(percent) * 10;
}

std::optional<double> YearSummary::sharePasi75() const
{
    return share(pasi75, withPasi);
}

std::optional<double> YearSummary::shareScorad50() const
{
    return share(scorad50, withScorad);
}

namespace {

YearSummary summarizeCourses(const std::vector<const CourseOutcome *> &courses, int year)
{
    YearSummary s;
    s.year = year;
    QSet<qint64> patients;
    std::vector<double> procedures;
    std::vector<double> doses;
    std::vector<double> remissions;
    for (const CourseOutcome *course : courses) {
        const CourseOutcome &c = *course;
        ++s.courses;
        patients.insert(c.patientId);
        s.withData += c.hasData();
        if (c.pasi.improvement) {
            ++s.withPasi;
            if (c.pasi.reaches(75).value_or(false)) {
                ++s.pasi75;
                procedures.push_back(c.procedures);
                doses.push_back(double(c.dose));
            }
        }
        if (c.scorad.improvement) {
            ++s.withScorad;
            s.scorad50 += c.scorad.reaches(50).value_or(false);
        }
        if (c.remission)
            remissions.push_back(double(*c.remission));
    }
    s.patients = int(patients.size());
    s.medianProcedures = median(std::move(procedures));
    s.medianDose = median(std::move(doses));
    s.medianRemission = median(std::move(remissions));
    return s;
}

} // namespace

YearSummary summarize(const QList<CourseOutcome> &courses, int year)
{
    std::vector<const CourseOutcome *> list;
    for (const CourseOutcome &c : courses)
        list.push_back(&c);
    return summarizeCourses(list, year);
}

namespace {

// An examination with its patient, as the examinations are read: in patient order.
struct PatientExam
{
    qint64 patient = 0;
    ExamRow exam;
};

// The procedures of one stretch of keys (or of the whole table) gathered into courses, in the order
// their first procedures come. A course's first and last procedure are the first and last of its rows.
bool readCourses(Rows &q, std::optional<std::pair<qint64, qint64>> stretch, std::vector<CourseRow> *courses)
{
    const bool ok =
        stretch ? q.exec(proceduresSql(true), {stretch->first, stretch->second}) : q.exec(proceduresSql(false));
    if (!ok)
        return false;
    QHash<QPair<qint64, qint64>, size_t> index;
    size_t current = 0;
    while (q.next()) {
        const qint64 patient = q.integer(0);
        const qint64 course = q.integer(1);
        // A course's procedures mostly follow each other: the last course found is tried first.
        if (courses->empty() || (*courses)[current].patient != patient || (*courses)[current].course != course) {
            const auto found = index.constFind(qMakePair(patient, course));
            if (found == index.constEnd()) {
                current = courses->size();
                index.insert(qMakePair(patient, course), current);
                CourseRow c;
                c.patient = patient;
                c.course = course;
                c.start = q.date(3);
                courses->push_back(std::move(c));
            } else {
                current = *found;
            }
        }
        CourseRow &c = (*courses)[current];
        ++c.procedures;
        c.dose += q.integer(2);
        c.end = q.date(3);
    }
    return q.error().isEmpty();
}

// A later stretch's courses joined to an earlier one's: a course both hold starts in the earlier
// and ends in the later.
void joinCourses(std::vector<CourseRow> *earlier, std::vector<CourseRow> &&later)
{
    QHash<QPair<qint64, qint64>, size_t> index;
    index.reserve(qsizetype(earlier->size()));
    for (size_t k = 0; k < earlier->size(); ++k)
        index.insert(qMakePair((*earlier)[k].patient, (*earlier)[k].course), k);
    for (CourseRow &c : later) {
        const auto found = index.constFind(qMakePair(c.patient, c.course));
        if (found == index.constEnd()) {
            earlier->push_back(std::move(c));
            continue;
        }
        CourseRow &e = (*earlier)[*found];
        e.procedures += c.procedures;
        e.dose += c.dose;
        e.end = c.end;
    }
}

bool readExams(Rows &q, std::vector<PatientExam> *exams)
{
    if (!q.exec(examsSql()))
        return false;
    while (q.next()) {
        PatientExam e;
        e.patient = q.integer(0);
        e.exam.key = q.integer(1);
        e.exam.date = q.date(2);
        if (!q.isNull(3))
            e.exam.pasi = q.integer(3);
        if (!q.isNull(4))
            e.exam.scorad = scoradTenths(q.integer(4));
        exams->push_back(std::move(e));
    }
    return q.error().isEmpty();
}

// A reading on a read-only connection of its own to the database file, on a thread of its own, so
// that both cores read: at 100,000 patients the procedures alone are three million rows. A reading
// that could not start or broke off is done again on the program's own connection by the caller.
class SideRead
{
public:
    SideRead(const QByteArray &file, std::function<bool(Rows &)> work)
    {
        if (file.isEmpty())
            return;
        if (sqlite3_open_v2(file.constData(), &m_handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(m_handle);
            m_handle = nullptr;
            return;
        }
        sqlite3_busy_timeout(m_handle, 5000);
        m_thread = std::thread([this, work = std::move(work)] {
            Rows q(m_handle);
            m_ok = work(q);
        });
    }
    ~SideRead()
    {
        finish();
        if (m_handle)
            sqlite3_close(m_handle);
    }
    SideRead(const SideRead &) = delete;
    SideRead &operator=(const SideRead &) = delete;

    // Waits for the reading: true when it read everything.
    bool finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_ok;
    }

private:
    sqlite3 *m_handle = nullptr;
    std::thread m_thread;
    bool m_ok = false;
};

// The file other connections may read beside the program's own; none when they would not see what it
// sees: on the server, in memory, or inside a transaction whose changes are not yet the file's.
QByteArray sideFile(const Rows &q, db::Database &database)
{
    sqlite3 *handle = q.handle();
    if (!handle || database.inTransaction() || sqlite3_get_autocommit(handle) == 0)
        return {};
    const char *file = sqlite3_db_filename(handle, "main");
    return file ? QByteArray(file) : QByteArray();
}

} // namespace

bool computeOutcomes(db::Database &database, const QDate &from, const QDate &to, TreatmentOutcomes *result,
                     QString *error)
{
    *result = {};
    auto fail = [error](const Rows &rows) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать курсы лечения: %1").arg(rows.error());
        return false;
    };
    if (!database.isOpen()) {
        if (error)
            *error = QStringLiteral("База данных не открыта.");
        return false;
    }

    // Every course of every patient is read, also those outside the period: the remission of a
    // course in it runs to the start of the next course, wherever that falls. On the file the upper
    // half of the procedures and the examinations are read beside the program's own connection, which
    // reads the lower half and the register meanwhile.
    Rows q(database);
    const QByteArray file = sideFile(q, database);
    std::optional<std::pair<qint64, qint64>> lower;
    std::optional<std::pair<qint64, qint64>> upper;
    if (!file.isEmpty()) {
        const QString key = db::quoteIdentifier(QString::fromLatin1(db::kHiddenRowKey));
        if (!q.exec(QStringLiteral("SELECT MIN(%1), MAX(%1) FROM lech_puva").arg(key)))
            return fail(q);
        if (q.next() && !q.isNull(0)) {
            const qint64 first = q.integer(0);
            const qint64 last = q.integer(1);
            const qint64 middle = first + (last - first + 1) / 2;
            lower = std::make_pair(first, middle);
            upper = std::make_pair(middle, last + 1);
        }
    }
    std::vector<CourseRow> upperCourses;
    std::vector<PatientExam> exams;
    SideRead upperRead(upper ? file : QByteArray(),
                       [&upper, &upperCourses](Rows &side) { return readCourses(side, upper, &upperCourses); });
    SideRead examsRead(file, [&exams](Rows &side) { return readExams(side, &exams); });

    std::vector<CourseRow> courses;
    if (!readCourses(q, lower, &courses))
        return fail(q);

    // Names and card numbers of the patients.
    QHash<qint64, std::pair<QString, QVariant>> patients;
    if (!q.exec(QStringLiteral("SELECT \"ID_man\", \"Last_Name\", \"First_Name\", \"Father_Name\", "
                               "\"Amb_karta\" FROM register WHERE \"ID_man\" IS NOT NULL")))
        return fail(q);
    while (q.next()) {
        const QString name = QStringList{q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}
                                 .join(QLatin1Char(' '))
                                 .simplified();
        patients.insert(q.integer(0), {name, db::fromStorage(db::FieldType::Integer, q.value(4))});
    }
    if (!q.error().isEmpty())
        return fail(q);

    if (upper) {
        if (!upperRead.finish()) {
            upperCourses.clear();
            if (!readCourses(q, upper, &upperCourses))
                return fail(q);
        }
        joinCourses(&courses, std::move(upperCourses));
    }
    if (!examsRead.finish()) {
        exams.clear();
        if (!readExams(q, &exams))
            return fail(q);
    }

    // Procedures of a patient the register no longer holds are left out.
    size_t kept = 0;
    for (size_t k = 0; k < courses.size(); ++k) {
        const auto found = patients.constFind(courses[k].patient);
        if (found == patients.constEnd())
            continue;
        courses[k].name = found->first;
        courses[k].card = found->second;
        if (kept != k)
            courses[kept] = std::move(courses[k]);
        ++kept;
    }
    courses.resize(kept);
    std::sort(courses.begin(), courses.end(), [](const CourseRow &a, const CourseRow &b) {
        return a.patient != b.patient ? a.patient < b.patient : a.course < b.course;
    });

    auto inPeriod = [&from, &to](const QDate &end) {
        return end.isValid() && (!from.isValid() || end >= from) && (!to.isValid() || end <= to);
    };

    result->courses.reserve(qsizetype(courses.size()));
    QList<ExamRow> patientExams;
    size_t next = 0;
    size_t i = 0;
    while (i < courses.size()) {
        const qint64 patient = courses[i].patient;
        size_t last = i;
        while (last < courses.size() && courses[last].patient == patient)
            ++last;
        bool wanted = false;
        for (size_t k = i; k < last; ++k)
            wanted = wanted || inPeriod(courses[k].end);
        // Both lists come in patient order: the examinations of patients before this one are passed.
        patientExams.clear();
        while (next < exams.size() && exams[next].patient < patient)
            ++next;
        for (; next < exams.size() && exams[next].patient == patient; ++next) {
            if (wanted)
                patientExams.push_back(exams[next].exam);
        }
        std::sort(patientExams.begin(), patientExams.end(), [](const ExamRow &a, const ExamRow &b) {
            return a.date != b.date ? a.date < b.date : a.key < b.key;
        });
        for (size_t k = i; k < last && wanted; ++k) {
            const CourseRow &c = courses[k];
            if (!inPeriod(c.end))
                continue;
            CourseOutcome o;
            o.patientId = c.patient;
            o.patient = c.name;
            o.card = c.card;
            o.course = c.course;
            o.start = c.start;
            o.end = c.end;
            o.procedures = c.procedures;
            o.dose = c.dose;
            o.pasi = indexOutcome(c, patientExams, &ExamRow::pasi);
            o.scorad = indexOutcome(c, patientExams, &ExamRow::scorad);
            if (k + 1 < last && c.end.isValid() && courses[k + 1].start.isValid())
                o.remission = c.end.daysTo(courses[k + 1].start);
            result->courses.push_back(std::move(o));
        }
        i = last;
    }

    std::map<int, std::vector<const CourseOutcome *>> byYear;
    std::vector<const CourseOutcome *> all;
    all.reserve(size_t(result->courses.size()));
    for (const CourseOutcome &c : std::as_const(result->courses)) {
        byYear[c.end.year()].push_back(&c);
        all.push_back(&c);
    }
    for (const auto &[year, list] : byYear)
        result->years.push_back(summarizeCourses(list, year));
    result->total = summarizeCourses(all, 0);
    return true;
}

QStringList courseColumns()
{
    return {QStringLiteral("Пациент"),
            QStringLiteral("№ а\\к"),
            QStringLiteral("№ курса"),
            QStringLiteral("Начало"),
            QStringLiteral("Окончание"),
            QStringLiteral("Процедур"),
            QStringLiteral("Доза УФА, Дж/см²"),
            QStringLiteral("PASI до"),
            QStringLiteral("PASI после"),
            QStringLiteral("PASI, улучшение %"),
            QStringLiteral("SCORAD до"),
            QStringLiteral("SCORAD после"),
            QStringLiteral("SCORAD, улучшение %"),
            QStringLiteral("PASI 50"),
            QStringLiteral("PASI 75"),
            QStringLiteral("PASI 90"),
            QStringLiteral("SCORAD 50"),
            QStringLiteral("SCORAD 75"),
            QStringLiteral("Ремиссия, дн.")};
}

QVariantList courseCells(const CourseOutcome &c)
{
    QVariantList cells(CourseColumnCount);
    cells[ColPatient] = c.patient;
    cells[ColCard] = c.card.isValid() ? QVariant(c.card.toDouble()) : QVariant();
    cells[ColCourse] = double(c.course);
    cells[ColStart] = c.start.isValid() ? QVariant(c.start) : QVariant();
    cells[ColEnd] = c.end;
    cells[ColProcedures] = double(c.procedures);
    cells[ColDose] = double(c.dose) / 100.0;
    cells[ColPasiBefore] = tenths(c.pasi.baseline);
    cells[ColPasiAfter] = tenths(c.pasi.outcome);
    cells[ColPasiImprovement] = improvementCell(c.pasi);
    cells[ColScoradBefore] = tenths(c.scorad.baseline);
    cells[ColScoradAfter] = tenths(c.scorad.outcome);
    cells[ColScoradImprovement] = improvementCell(c.scorad);
    cells[ColPasi50] = reached(c.pasi, 50);
    cells[ColPasi75] = reached(c.pasi, 75);
    cells[ColPasi90] = reached(c.pasi, 90);
    cells[ColScorad50] = reached(c.scorad, 50);
    cells[ColScorad75] = reached(c.scorad, 75);
    cells[ColRemission] = c.remission ? QVariant(double(*c.remission)) : QVariant();
    return cells;
}

QStringList summaryColumns()
{
    return {QStringLiteral("Год"),
            QStringLiteral("Курсов"),
            QStringLiteral("Пациентов"),
            QStringLiteral("С данными"),
            QStringLiteral("С PASI"),
            QStringLiteral("PASI 75, %"),
            QStringLiteral("С SCORAD"),
            QStringLiteral("SCORAD 50, %"),
            QStringLiteral("Медиана процедур (PASI 75)"),
            QStringLiteral("Медиана дозы (PASI 75), Дж/см²"),
            QStringLiteral("Медиана ремиссии, дн.")};
}

QVariantList summaryCells(const YearSummary &s)
{
    QVariantList cells(SummaryColumnCount);
    cells[SumYear] = s.year ? QVariant(double(s.year)) : QVariant(QStringLiteral("Всего"));
    cells[SumCourses] = double(s.courses);
    cells[SumPatients] = double(s.patients);
    cells[SumWithData] = double(s.withData);
    cells[SumWithPasi] = double(s.withPasi);
    cells[SumPasi75] = number(s.sharePasi75());
    cells[SumWithScorad] = double(s.withScorad);
    cells[SumScorad50] = number(s.shareScorad50());
    cells[SumMedianProcedures] = number(s.medianProcedures);
    cells[SumMedianDose] = s.medianDose ? QVariant(*s.medianDose / 100.0) : QVariant();
    cells[SumMedianRemission] = number(s.medianRemission);
    return cells;
}

QString cellText(const QVariant &cell)
{
    if (!cell.isValid())
        return {};
    if (cell.typeId() == QMetaType::QDate)
        return text::shortDate(cell.toDate());
    if (cell.typeId() == QMetaType::Double)
        return text::floatToText(cell.toDouble());
    return cell.toString();
}

QByteArray coursesCsv(const QList<CourseOutcome> &courses)
{
    QByteArray csv = csvLine(courseColumns());
    for (const CourseOutcome &c : courses)
        csv += csvLine(courseTexts(c));
    return csv;
}

QString summaryText(const TreatmentOutcomes &outcomes)
{
    QList<QStringList> rows{summaryColumns()};
    for (const YearSummary &y : outcomes.years)
        rows << summaryTexts(y);
    rows << summaryTexts(outcomes.total);
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList &r : rows) {
        for (qsizetype i = 0; i < r.size(); ++i)
            widths[i] = std::max(widths[i], r.at(i).size());
    }
    QString text;
    for (const QStringList &r : rows) {
        QStringList line;
        for (qsizetype i = 0; i < r.size(); ++i)
            line << (i == 0 ? r.at(i).leftJustified(widths[i]) : r.at(i).rightJustified(widths[i]));
        text += line.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
    }
    return text;
}

} // namespace pelorin::treatment
