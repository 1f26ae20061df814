// The dataset engine on a PostgreSQL server: the same tables, posts and journal as on the file.
// Runs when PELORIN_TEST_PG names a throw-away server database (scripts/test.sh starts one);
// every case begins on an empty database.
#include "auditlog.h"
#include "changelog.h"
#include "database.h"
#include "datamodules.h"
#include "dialogs.h"
#include "schema.h"
#include "table.h"
#include "testserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QtTest>

using namespace pelorin;
using namespace pelorin::db;
using testing::emptyServer;
using testing::serverAlias;

namespace {

QVariant first(Database &db, const QString &sql)
{
    QSqlQuery q(db.sql());
    if (!q.exec(sql) || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

} // namespace

namespace {

// One workstation on the test server: its own connection and both data modules.
struct Seat
{
    Database db;
    std::unique_ptr<DM1> dm1;
    std::unique_ptr<DM2> dm2;
    bool open(QString *error)
    {
        if (!db.openServer(serverAlias(), error))
            return false;
        dm1 = std::make_unique<DM1>(db);
        dm2 = std::make_unique<DM2>(db, *dm1);
        return dm1->open(error) && dm2->open(error);
    }
    Table &reg() { return *dm1->register_; }
    bool addPatients(std::initializer_list<const char *> lastNames)
    {
        for (const char *name : lastNames) {
            reg().append();
            reg().setValue(QStringLiteral("Last_Name"), QString::fromUtf8(name));
            if (!reg().post())
                return false;
        }
        return true;
    }
};

} // namespace

class ServerEngineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void schemaIsMadeOnceWithServerTypes();
    void recordsRoundTripThroughTheTables();
    void keysAreNeverReused();
    void journalChainsOnTheServer();
    void secondSeatCannotOverwriteTheFirst();
    void seatsWriteOneJournalChain();
    void movingToAPatientReadsHimAgain();
    void aliasesThatAreRefused_data();
    void aliasesThatAreRefused();
    void aliasParametersReachTheServer_data();
    void aliasParametersReachTheServer();
};

void ServerEngineTest::init()
{
    // The refusals come before any connection is made.
    if (QByteArray(QTest::currentTestFunction()) == "aliasesThatAreRefused")
        return;
    if (serverAlias().isEmpty())
        QSKIP("PELORIN_TEST_PG is not set: no PostgreSQL server to test against");
    QString error;
    QVERIFY2(emptyServer(&error), qPrintable(error));
}

void ServerEngineTest::schemaIsMadeOnceWithServerTypes()
{
    QString error;
    for (int run = 0; run < 2; ++run) {
        Database db;
        QVERIFY2(db.openServer(serverAlias(), &error), qPrintable(error));
        QCOMPARE(db.backend(), Database::Backend::PostgreSQL);
        QCOMPARE(first(db, QStringLiteral("SELECT max(version) FROM pelorin_version")).toInt(), kSchemaVersion);
        QCOMPARE(first(db, QStringLiteral("SELECT count(*) FROM pelorin_version")).toInt(), 1);
    }
    Database db;
    QVERIFY2(db.openServer(serverAlias(), &error, Database::OpenMode::ReadOnly), qPrintable(error));
    struct Column
    {
        const char *table, *column, *type;
    };
    for (const Column &c : {Column{"register", "ID_man", "bigint"}, Column{"register", "Vip_date", "date"},
                            Column{"register", "Last_Name", "character varying"},
                            Column{"osmotr_1", "Ob", "smallint"}, Column{"register", "Ves", "double precision"},
                            Column{"lech_puva", "_rowkey", "bigint"}}) {
        QSqlQuery q(db.sql());
        q.prepare(QStringLiteral("SELECT data_type, is_identity FROM information_schema.columns "
                                 "WHERE table_name = ? AND column_name = ?"));
        q.addBindValue(QString::fromLatin1(c.table));
        q.addBindValue(QString::fromLatin1(c.column));
        QVERIFY2(q.exec() && q.next(), c.column);
        QCOMPARE(q.value(0).toString(), QString::fromLatin1(c.type));
    }
    QCOMPARE(first(db, QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                      "current_schema() AND table_name <> 'pelorin_version'"))
                 .toInt(),
             int(allTables().size()) + 2);
}

void ServerEngineTest::recordsRoundTripThroughTheTables()
{
    QString error;
    qint64 id = 0;
    {
        Database db;
        QVERIFY2(db.openServer(serverAlias(), &error), qPrintable(error));
        DM1 dm1(db);
        DM2 dm2(db, dm1);
        QVERIFY2(dm1.open(&error) && dm2.open(&error), qPrintable(error));
        Table &reg = *dm1.register_;
        reg.append();
        reg.setValue(QStringLiteral("Last_Name"), QStringLiteral("Орлова"));
        reg.setValue(QStringLiteral("Reg_date"), QDate(2026, 3, 1));
        reg.setValue(QStringLiteral("Ves"), 72.5);
        reg.setValue(QStringLiteral("Other"), QStringLiteral("строка\nвторая «в кавычках» 'и апострофах'"));
        QVERIFY(reg.post());
        id = reg.asInteger(QStringLiteral("ID_man"));
        QVERIFY(id > 0);
        Table &exam = *dm2.osmotr1;
        exam.append();
        exam.setValue(QStringLiteral("Date"), QDate(2026, 3, 2));
        exam.setValue(QStringLiteral("Ob"), true);
        QVERIFY(exam.post());
        Table &puva = *dm2.lech_puva;
        for (int n = 1; n <= 2; ++n) {
            puva.append();
            puva.setValue(QStringLiteral("Nom_proc"), n);
            QVERIFY(puva.post());
        }
    }
    Database db;
    QVERIFY2(db.openServer(serverAlias(), &error), qPrintable(error));
    DM1 dm1(db);
    DM2 dm2(db, dm1);
    QVERIFY2(dm1.open(&error) && dm2.open(&error), qPrintable(error));
    QVERIFY(dm1.register_->locate(QStringLiteral("ID_man"), id));
    QCOMPARE(dm1.register_->asString(QStringLiteral("Last_Name")), QStringLiteral("Орлова"));
    QCOMPARE(dm1.register_->asDate(QStringLiteral("Reg_date")), QDate(2026, 3, 1));
    QCOMPARE(dm1.register_->asFloat(QStringLiteral("Ves")), 72.5);
    QCOMPARE(dm1.register_->asString(QStringLiteral("Other")),
             QStringLiteral("строка\nвторая «в кавычках» 'и апострофах'"));
    QVERIFY(!dm1.register_->value(QStringLiteral("Vip_date")).isValid());
    QCOMPARE(dm2.osmotr1->recordCount(), 1);
    QCOMPARE(dm2.osmotr1->asBoolean(QStringLiteral("Ob")), true);
    QCOMPARE(dm2.osmotr1->asDate(QStringLiteral("Date")), QDate(2026, 3, 2));
    // Procedures keep the order they were made in.
    QCOMPARE(dm2.lech_puva->recordCount(), 2);
    dm2.lech_puva->first();
    QCOMPARE(dm2.lech_puva->asInteger(QStringLiteral("Nom_proc")), 1);
    dm2.lech_puva->last();
    QCOMPARE(dm2.lech_puva->asInteger(QStringLiteral("Nom_proc")), 2);
}

void ServerEngineTest::keysAreNeverReused()
{
    QString error;
    Database db;
    QVERIFY2(db.openServer(serverAlias(), &error), qPrintable(error));
    DM1 dm1(db);
    QVERIFY2(dm1.open(&error), qPrintable(error));
    Table &reg = *dm1.register_;
    QList<qint64> keys;
    for (int i = 0; i < 3; ++i) {
        reg.append();
        reg.setValue(QStringLiteral("Last_Name"), QStringLiteral("П%1").arg(i));
        QVERIFY(reg.post());
        keys << reg.asInteger(QStringLiteral("ID_man"));
    }
    reg.last();
    QVERIFY(reg.deleteRecord());
    reg.append();
    reg.setValue(QStringLiteral("Last_Name"), QStringLiteral("Новый"));
    QVERIFY(reg.post());
    QVERIFY(reg.asInteger(QStringLiteral("ID_man")) > keys.last());
}

void ServerEngineTest::journalChainsOnTheServer()
{
    QString error;
    Database db;
    QVERIFY2(db.openServer(serverAlias(), &error), qPrintable(error));
    ChangeLog log;
    AuditLog journal(db, log);
    journal.setPatientSource([] { return QVariant(7); });
    log.note(QStringLiteral("первая"), QStringLiteral("register"));
    log.note(QStringLiteral("вторая"));
    QVERIFY(journal.flush());
    AuditLog::Verdict v = AuditLog::verify(db.sql());
    QVERIFY2(v.sound, qPrintable(v.problem));
    QCOMPARE(v.rows, 2);
    QList<AuditEntry> rows;
    AuditLog::Filter filter;
    filter.patient = 7;
    QVERIFY2(AuditLog::read(db.sql(), filter, &rows, &error), qPrintable(error));
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].text.endsWith(QStringLiteral("первая")));
    QSqlQuery q(db.sql());
    QVERIFY(q.exec(QStringLiteral("UPDATE audit_log SET Text = 'подмена' WHERE ID = 1")));
    v = AuditLog::verify(db.sql());
    QVERIFY(!v.sound);
    QCOMPARE(v.firstBroken, 1);
}

void ServerEngineTest::seatsWriteOneJournalChain()
{
    // Two seats' journals interleave in one chain; each row names its seat, and a transaction given
    // up leaves no gap in the numbers that verify would take for a removed row.
    QString error;
    Database first, second;
    QVERIFY2(first.openServer(serverAlias(), &error), qPrintable(error));
    QVERIFY2(second.openServer(serverAlias(), &error), qPrintable(error));
    ChangeLog firstLog, secondLog;
    AuditLog firstJournal(first, firstLog), secondJournal(second, secondLog);
    firstJournal.setSeat(QStringLiteral("кабинет 12"));
    secondJournal.setSeat(QStringLiteral("кабинет 14"));
    for (int round = 0; round < 3; ++round) {
        firstLog.note(QStringLiteral("первое место %1").arg(round));
        QVERIFY(firstJournal.flush());
        secondLog.note(QStringLiteral("второе место %1").arg(round));
        QVERIFY(secondJournal.flush());
        if (round == 1) {
            Transaction given(first);
            firstLog.note(QStringLiteral("откатится"));
            QVERIFY(QSqlQuery(first.sql()).exec(QStringLiteral("ROLLBACK")));
            QVERIFY(QSqlQuery(first.sql()).exec(QStringLiteral("BEGIN")));
        }
    }
    const AuditLog::Verdict v = AuditLog::verify(second.sql());
    QVERIFY2(v.sound, qPrintable(v.problem));
    QCOMPARE(v.rows, 6);
    QList<AuditEntry> rows;
    QVERIFY2(AuditLog::read(first.sql(), {}, &rows, &error), qPrintable(error));
    QStringList seats;
    for (const AuditEntry &e : rows)
        seats << e.seat;
    QCOMPARE(seats, QStringList({"кабинет 12", "кабинет 14", "кабинет 12", "кабинет 14", "кабинет 12", "кабинет 14"}));
    // The seat is part of what the hash covers.
    QVERIFY(QSqlQuery(first.sql()).exec(QStringLiteral("UPDATE audit_log SET Seat = 'кабинет 1' WHERE ID = 3")));
    QCOMPARE(AuditLog::verify(first.sql()).firstBroken, 3);
}

void ServerEngineTest::secondSeatCannotOverwriteTheFirst()
{
    const QString kStale = QStringLiteral("Запись изменена на другом рабочем месте. Данные обновлены, повторите изменение.");
    ScopedScriptedDialogs dialogs;
    QString error;
    Seat one, two;
    QVERIFY2(one.open(&error), qPrintable(error));
    QVERIFY(one.addPatients({"Орлова", "Белов"}));
    QVERIFY2(two.open(&error), qPrintable(error));
    QVERIFY(one.reg().locate(QStringLiteral("Last_Name"), QStringLiteral("Орлова")));
    QVERIFY(two.reg().locate(QStringLiteral("Last_Name"), QStringLiteral("Орлова")));

    // Both seats edit the same card; the first to post wins.
    one.reg().edit();
    one.reg().setValue(QStringLiteral("First_Name"), QStringLiteral("Анна"));
    two.reg().edit();
    two.reg().setValue(QStringLiteral("First_Name"), QStringLiteral("Мария"));
    QVERIFY(one.reg().post());
    QVERIFY(!two.reg().post());
    QCOMPARE(dialogs.transcript, QStringList{QStringLiteral("message: Внимание!: ") + kStale});
    QCOMPARE(two.reg().state(), TableState::Browse);
    QCOMPARE(two.reg().asString(QStringLiteral("Last_Name")), QStringLiteral("Орлова"));
    QCOMPARE(two.reg().asString(QStringLiteral("First_Name")), QStringLiteral("Анна"));
    QCOMPARE(first(two.db, QStringLiteral("SELECT \"First_Name\" FROM register WHERE \"Last_Name\" = 'Орлова'"))
                 .toString(),
             QStringLiteral("Анна"));

    // Read again, the second seat's change goes through.
    dialogs.transcript.clear();
    two.reg().edit();
    two.reg().setValue(QStringLiteral("First_Name"), QStringLiteral("Мария"));
    QVERIFY(two.reg().post());
    QVERIFY(dialogs.transcript.isEmpty());

    // A card changed by the other seat is not deleted from under it either.
    QVERIFY(!one.reg().deleteRecord());
    QCOMPARE(dialogs.transcript, QStringList{QStringLiteral("message: Внимание!: ") + kStale});
    QCOMPARE(one.reg().recordCount(), 2);
    QVERIFY(one.reg().locate(QStringLiteral("Last_Name"), QStringLiteral("Орлова")));
    QCOMPARE(one.reg().asString(QStringLiteral("First_Name")), QStringLiteral("Мария"));
    QVERIFY(one.reg().deleteRecord());
    QCOMPARE(first(one.db, QStringLiteral("SELECT count(*) FROM register")).toInt(), 1);
}

void ServerEngineTest::movingToAPatientReadsHimAgain()
{
    ScopedScriptedDialogs dialogs;
    QString error;
    Seat one, two;
    QVERIFY2(one.open(&error), qPrintable(error));
    QVERIFY(one.addPatients({"Орлова", "Белов"}));
    QVERIFY(one.reg().locate(QStringLiteral("Last_Name"), QStringLiteral("Орлова")));
    // The second seat changes Белов's card and examines him while the first looks at Орлова.
    QVERIFY2(two.open(&error), qPrintable(error));
    QVERIFY(two.reg().locate(QStringLiteral("Last_Name"), QStringLiteral("Белов")));
    two.reg().edit();
    two.reg().setValue(QStringLiteral("Telephone_home"), QStringLiteral("8-800"));
    QVERIFY(two.reg().post());
    two.dm2->osmotr1->append();
    two.dm2->osmotr1->setValue(QStringLiteral("Date"), QDate(2026, 12, 1));
    QVERIFY(two.dm2->osmotr1->post());

    // Moving to him, the first seat sees both, and its own change of his card goes through.
    QVERIFY(one.reg().locate(QStringLiteral("Last_Name"), QStringLiteral("Белов")));
    QCOMPARE(one.reg().asString(QStringLiteral("Telephone_home")), QStringLiteral("8-800"));
    QCOMPARE(one.dm2->osmotr1->recordCount(), 1);
    one.reg().edit();
    one.reg().setValue(QStringLiteral("First_Name"), QStringLiteral("Павел"));
    QVERIFY(one.reg().post());
    QVERIFY(dialogs.transcript.isEmpty());
    QCOMPARE(first(two.db, QStringLiteral("SELECT \"Telephone_home\" || ' ' || \"First_Name\" FROM register "
                                          "WHERE \"Last_Name\" = 'Белов'"))
                 .toString(),
             QStringLiteral("8-800 Павел"));
}

void ServerEngineTest::aliasesThatAreRefused_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("no database") << QStringLiteral("postgresql://user@localhost:5432/")
                                 << QStringLiteral("Адрес сервера должен иметь вид");
    QTest::newRow("password in the alias") << QStringLiteral("postgresql://user:secret@localhost/clinic")
                                           << QStringLiteral("Пароль в адресе не принимается");
    QTest::newRow("password as a parameter") << QStringLiteral("postgresql://user@localhost/clinic?password=secret")
                                             << QStringLiteral("Пароль в адресе не принимается");
    QTest::newRow("password among other parameters")
        << QStringLiteral("postgresql://user@localhost/clinic?sslmode=require&password=secret")
        << QStringLiteral("Пароль в адресе не принимается");
    QTest::newRow("a parameter that cannot be handed on")
        << QStringLiteral("postgresql://user@localhost/clinic?options=a%3Bb") << QStringLiteral("«options» не принимается");
}

void ServerEngineTest::aliasesThatAreRefused()
{
    QFETCH(QString, alias);
    QFETCH(QString, complaint);
    Database db;
    QString error;
    QVERIFY(!db.openServer(alias, &error));
    QVERIFY2(error.contains(complaint), qPrintable(error));
    // The refusal names the alias, never its password.
    QVERIFY2(!error.contains(QStringLiteral("secret")), qPrintable(error));
    QVERIFY(!db.isOpen());
}

void ServerEngineTest::aliasParametersReachTheServer_data()
{
    // A parameter of the alias, and what the test server (plain text only) makes of it.
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("refusal"); // empty: connected
    QTest::addColumn<QString>("applicationName");
    QTest::newRow("sslmode=require to a server without TLS") << "sslmode=require" << "SSL" << "";
    QTest::newRow("sslmode=disable") << "sslmode=disable" << "" << "pelorin";
    QTest::newRow("application_name of the seat") << "application_name=kabinet%2012" << "" << "kabinet 12";
    QTest::newRow("two parameters") << "sslmode=prefer&application_name=o'brien" << "" << "o'brien";
    QTest::newRow("a parameter libpq does not know") << "no_such_option=1" << "no_such_option" << "";
}

void ServerEngineTest::aliasParametersReachTheServer()
{
    QFETCH(QString, parameters);
    QFETCH(QString, refusal);
    QFETCH(QString, applicationName);
    Database db;
    QString error;
    const QString alias = serverAlias() + (serverAlias().contains(QLatin1Char('?')) ? '&' : '?') + parameters;
    QCOMPARE(db.openServer(alias, &error), refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QVERIFY2(error.contains(refusal), qPrintable(error));
        return;
    }
    QCOMPARE(first(db, QStringLiteral("SELECT current_setting('application_name')")).toString(), applicationName);
}

QTEST_GUILESS_MAIN(ServerEngineTest)
#include "server_engine_test.moc"
