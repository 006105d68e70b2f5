#include "brokerprocess.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <vector>

// Hosts publishing their simulated bodies to a broker of the test's own and
// readers reading them all, as users run them: the demo lister as agent and
// as reader, mosquitto with the shipped configuration.
class TestBrokerRig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oneTable_data();
    void oneTable();
    void refused_data();
    void refused();
    void hostGone_data();
    void hostGone();
    void brokerRestarted();
    void commands_data();
    void commands();
    void acl_data();
    void acl();
    void malformed_data();
    void malformed();

private:
    struct Run {
        int status = -1;
        QByteArray out;
        QByteArray err;
    };

    QProcessEnvironment agentEnvironment(const QString &host, const QString &cameras,
                                         const QString &password) const;
    QProcess *startAgent(const QString &host, const QString &cameras, const QStringList &extra = {},
                         const QString &user = {}, const QString &password = {});
    Run read(const QStringList &arguments, const QString &url = {},
             const QString &password = {}) const;
    Run readUntil(const QStringList &arguments, const QByteArray &out, int timeoutMs = 10000) const;
    int sessions(const QString &host) const;
    bool publish(const QString &user, const QString &topic, const QByteArray &payload,
                 const QStringList &extra = {}, QByteArray *said = nullptr) const;
    QMap<QString, QByteArray> retainedBodies(const QString &host) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<BrokerProcess> broker;
    std::vector<std::unique_ptr<QProcess>> agents;
};

namespace {

const QStringList kUsers { "host1", "host2", "viewer", "operator" };
const QByteArray kHeader = "host,port,location,model,body_id,error\r\n";

// Readers' clocks run three hours ahead of UTC, so that a time shown in UTC
// instead of the reader's own is caught.
const char *const kReaderZone = "XYZ-3";
QTime readerTime(const QDateTime &when)
{
    return when.toUTC().addSecs(3 * 3600).time();
}

// hostN's bodies are 00000000N001, ...: each host's own, and easy to read.
QString firstId(const QString &host)
{
    return QStringLiteral("00000000") + host.right(1) + QStringLiteral("001");
}

QString bodyId(const QString &host, int socket)
{
    return QString::number(firstId(host).toLongLong() + socket - 1).rightJustified(12, '0');
}

// A row of the reader's CSV; `tail` follows the body ID.
QByteArray csvRow(const QString &host, int socket, const QByteArray &tail = ",")
{
    return QStringLiteral("%1,sim:%2,,Simulated camera,%3")
               .arg(host)
               .arg(socket, 3, 10, QLatin1Char('0'))
               .arg(bodyId(host, socket))
               .toUtf8()
        + tail + "\r\n";
}

// What a program said on stderr but where an agent publishes, line by line.
QByteArrayList concerns(const QByteArray &err)
{
    QByteArrayList lines;
    for (const QByteArray &line : err.split('\n')) {
        if (!line.isEmpty() && !line.contains(": publishing to "))
            lines << line;
    }
    return lines;
}

quint16 closedPort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

bool finish(QProcess &process, int timeoutMs)
{
    return process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
}

} // namespace

void TestBrokerRig::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    broker = std::make_unique<BrokerProcess>(dir->path(), kUsers);
    QVERIFY2(broker->start(), qPrintable(broker->errorString()));
}

// No agent is left behind, even a frozen one. Where a test failed, what
// each program said.
void TestBrokerRig::cleanup()
{
    for (const auto &agent : agents) {
        const bool running = agent->state() != QProcess::NotRunning;
        if (running) {
            ::kill(pid_t(agent->processId()), SIGCONT);
            agent->terminate();
            if (!agent->waitForFinished(10000)) {
                agent->kill();
                agent->waitForFinished();
            }
        }
        if (QTest::currentTestFailed())
            qWarning("agent %s (%s until the end):\n%s", qPrintable(agent->arguments().join(' ')),
                     running ? "running" : "not running",
                     agent->readAllStandardError().constData());
    }
    agents.clear();
    if (QTest::currentTestFailed() && broker)
        qWarning("broker's log:\n%s", broker->log().constData());
    broker.reset();
    dir.reset();
}

QProcessEnvironment TestBrokerRig::agentEnvironment(const QString &host, const QString &cameras,
                                                    const QString &password) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SARVOLIN_SIMULATED_CAMERAS"), cameras);
    env.insert(QStringLiteral("SARVOLIN_SIMULATED_FIRST_ID"), firstId(host));
    env.insert(QStringLiteral("SARVOLIN_SIMULATED_LOG"), dir->filePath(host + ".log"));
    env.insert(QStringLiteral("SARVOLIN_MQTT_PASSWORD"), password);
    env.remove(QStringLiteral("SARVOLIN_SIMULATED_LATENCY_MS"));
    return env;
}

// An agent publishing `host`'s bodies, as the user of the same name unless
// told otherwise, with that user's password unless told otherwise.
QProcess *TestBrokerRig::startAgent(const QString &host, const QString &cameras,
                                    const QStringList &extra, const QString &user,
                                    const QString &password)
{
    const QString as = user.isEmpty() ? host : user;
    auto agent = std::make_unique<QProcess>();
    agent->setProcessEnvironment(agentEnvironment(
        host, cameras, password.isEmpty() ? BrokerProcess::password(as) : password));
    agent->start(QStringLiteral(SARVOLIN_LIST_DEMO),
                 QStringList { "--publish", broker->url(as), "--host-name", host, "--csv" }
                     + extra);
    agents.push_back(std::move(agent));
    return agents.back().get();
}

// One reader's run, as the viewer unless given another URL.
TestBrokerRig::Run TestBrokerRig::read(const QStringList &arguments, const QString &url,
                                       const QString &password) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SARVOLIN_MQTT_PASSWORD"),
               password.isEmpty() ? BrokerProcess::password(QStringLiteral("viewer")) : password);
    // Where it would record using cameras of its own.
    env.insert(QStringLiteral("SARVOLIN_SIMULATED_LOG"), dir->filePath("reader.log"));
    env.insert(QStringLiteral("TZ"), kReaderZone);
    QProcess reader;
    reader.setProcessEnvironment(env);
    reader.start(QStringLiteral(SARVOLIN_LIST_DEMO),
                 QStringList { "--from", url.isEmpty() ? broker->url("viewer") : url } + arguments);
    Run run;
    if (!finish(reader, 30000)) {
        reader.kill();
        reader.waitForFinished();
        run.err = "the reader did not end\n";
    } else {
        run.status = reader.exitCode();
    }
    run.out = reader.readAllStandardOutput();
    run.err = reader.readAllStandardError() + run.err;
    return run;
}

// Reads again until the reader prints `out`, as the agents publish what they
// found; the last run where it never does.
TestBrokerRig::Run TestBrokerRig::readUntil(const QStringList &arguments, const QByteArray &out,
                                            int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    Run run;
    do {
        run = read(arguments);
        if (run.out == out)
            break;
        QTest::qWait(100);
    } while (clock.elapsed() < timeoutMs);
    return run;
}

// Sessions opened on a host's simulated bodies so far.
int TestBrokerRig::sessions(const QString &host) const
{
    QFile file(dir->filePath(host + ".log"));
    int opened = 0;
    for (const QByteArray &line :
         file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>())
        opened += line.split(' ').value(1) == "open";
    return opened;
}

// Sent at QoS 1 over MQTT 5, so that a refusal comes back; mosquitto_pub
// only warns of it.
bool TestBrokerRig::publish(const QString &user, const QString &topic, const QByteArray &payload,
                            const QStringList &extra, QByteArray *said) const
{
    // From a file: a payload may be longer than an argument can be.
    const QString path = dir->filePath(QStringLiteral("payload"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(payload) != payload.size())
        return false;
    file.close();
    QProcess pub;
    pub.setProcessChannelMode(QProcess::MergedChannels);
    pub.start(QStringLiteral(SARVOLIN_MOSQUITTO_PUB),
              QStringList { "-h", "127.0.0.1", "-p", QString::number(broker->port()), "-u", user,
                            "-P", BrokerProcess::password(user), "-V", "mqttv5", "-q", "1", "-t",
                            topic, "-f", path }
                  + extra);
    const bool sent = finish(pub, 10000) && pub.exitCode() == 0;
    const QByteArray output = pub.readAll();
    if (said)
        *said = output;
    else if (!output.isEmpty())
        qWarning("mosquitto_pub: %s", output.constData());
    return sent && output.isEmpty();
}

// A host's retained body topics and what they hold, as the broker has them
// now: its state topic, subscribed after them, comes after all of them.
QMap<QString, QByteArray> TestBrokerRig::retainedBodies(const QString &host) const
{
    QMap<QString, QByteArray> bodies;
    QProcess sub;
    const QString state = QStringLiteral("sarvolin/%1/state").arg(host);
    sub.start(QStringLiteral(SARVOLIN_MOSQUITTO_SUB),
              { "-h", "127.0.0.1", "-p", QString::number(broker->port()), "-u", "viewer", "-P",
                BrokerProcess::password("viewer"), "-t",
                QStringLiteral("sarvolin/%1/body/#").arg(host), "-t", state, "-F", "%t %x", "-W",
                "10" });
    while (sub.waitForReadyRead(10000) || sub.canReadLine()) {
        if (!sub.canReadLine())
            continue;
        const QList<QByteArray> words = sub.readLine().trimmed().split(' ');
        if (words.first() == state.toUtf8())
            break;
        bodies.insert(QString::fromUtf8(words.first()), QByteArray::fromHex(words.value(1)));
    }
    sub.kill();
    sub.waitForFinished();
    return bodies;
}

void TestBrokerRig::oneTable_data()
{
    QTest::addColumn<QString>("host1");
    QTest::addColumn<QString>("host2");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("roster"); // written where ROSTER stands in the arguments
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QByteArray>("says"); // all it says on stderr

    // host2 starts its bodies in another socket, so that the order is the
    // reader's and not the agents'.
    QTest::newRow("CSV") << "ok,-,ok"
                         << "2" << QStringList { "--csv" } << QByteArray() << 0
                         << kHeader + csvRow("host1", 1) + csvRow("host1", 3) + csvRow("host2", 1)
            + csvRow("host2", 2)
                         << QByteArray();
    QTest::newRow("JSON, a body that failed")
        << "1"
        << "ok,no-id" << QStringList { "--json" } << QByteArray() << 1
        << QByteArray("[\n"
                      "    {\n"
                      "        \"body_id\": \"000000001001\",\n"
                      "        \"error\": \"\",\n"
                      "        \"host\": \"host1\",\n"
                      "        \"location\": \"\",\n"
                      "        \"model\": \"Simulated camera\",\n"
                      "        \"port\": \"sim:001\"\n"
                      "    },\n"
                      "    {\n"
                      "        \"body_id\": \"000000002001\",\n"
                      "        \"error\": \"\",\n"
                      "        \"host\": \"host2\",\n"
                      "        \"location\": \"\",\n"
                      "        \"model\": \"Simulated camera\",\n"
                      "        \"port\": \"sim:001\"\n"
                      "    },\n"
                      "    {\n"
                      "        \"body_id\": \"\",\n"
                      "        \"error\": \"gave no ID\",\n"
                      "        \"host\": \"host2\",\n"
                      "        \"location\": \"\",\n"
                      "        \"model\": \"Simulated camera\",\n"
                      "        \"port\": \"sim:002\"\n"
                      "    }\n"
                      "]\n")
        << QByteArray("sarvolin-list-demo: 1 of 3 bodies could not be read\n");
    // Right where it is; on host2 though host1's by the roster; host2's
    // other body in no roster; one in the roster nowhere.
    QTest::newRow("roster across hosts")
        << "1"
        << "2" << QStringList { "--csv", "--expect", "ROSTER" }
        << QByteArray("host,name,body_id,port\n"
                      "host1,Top,000000001001,sim:001\n"
                      "host1,Left,000000002002,sim:002\n"
                      "host2,Spare,000000009999,sim:003\n")
        << 1
        << "host,port,location,model,body_id,error,name,check\r\n" + csvRow("host1", 1, ",,Top,ok")
            + "host2,,,,000000009999,,Spare,missing\r\n" + csvRow("host2", 1, ",,,unknown")
            + csvRow("host2", 2, ",,Left,moved (roster: sim:002 on host1)")
        << QByteArray("sarvolin-list-demo: 1 missing, 1 moved, 1 unknown\n");
}

// Two hosts' bodies in one table, sorted by host and place.
void TestBrokerRig::oneTable()
{
    QFETCH(QString, host1);
    QFETCH(QString, host2);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, roster);
    QFETCH(int, status);
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, says);

    if (!roster.isEmpty()) {
        QFile file(dir->filePath(QStringLiteral("roster.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(roster) == roster.size());
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^ROSTER$")), file.fileName());
    }
    startAgent("host2", host2);
    startAgent("host1", host1);
    const Run run = readUntil(arguments, rows);
    QCOMPARE(run.out, rows);
    QCOMPARE(run.status, status);
    QCOMPARE(run.err, says);
    QVERIFY2(!QFile::exists(dir->filePath("reader.log")), "a reader used cameras of its own");
}

void TestBrokerRig::refused_data()
{
    QTest::addColumn<bool>("agent");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host"); // the agent's --host-name
    QTest::addColumn<QString>("password"); // the user's own where empty
    QTest::addColumn<QString>("url"); // the reader's; PORT the broker's, CLOSED a closed one
    QTest::addColumn<QStringList>("arguments"); // the reader's
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says"); // on its one line on stderr; PORT, CLOSED as above

    const QString none;
    const QStringList csv { "--csv" };
    QTest::newRow("agent, wrong password")
        << true << "host1"
        << "host1"
        << "wrong" << none << csv << 77
        << "broker mqtt://host1@127.0.0.1:PORT refused the connection";
    QTest::newRow("agent, as another host")
        << true << "host1"
        << "host2" << none << none << csv << 77
        << "broker mqtt://host1@127.0.0.1:PORT refused to take sarvolin/host2/state";
    QTest::newRow("reader, wrong password")
        << false << "viewer" << none << "wrong" << none << csv << 77
        << "broker mqtt://viewer@127.0.0.1:PORT refused the connection";
    QTest::newRow("reader, password in the URL")
        << false << "viewer" << none << none << "mqtt://viewer:pw-viewer@127.0.0.1:PORT" << csv
        << 64 << "a password does not go in the broker URL";
    QTest::newRow("reader, nobody there")
        << false << "viewer" << none << none << "mqtt://viewer@127.0.0.1:CLOSED"
        << QStringList { "--csv", "--connect-timeout", "1" } << 69
        << "broker mqtt://viewer@127.0.0.1:CLOSED cannot be reached within 1 s";
}

// Each refusal ends the program at once with its status and a line that
// names what it could not use.
void TestBrokerRig::refused()
{
    QFETCH(bool, agent);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(QString, password);
    QFETCH(QString, url);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);

    const QString closed = QString::number(closedPort());
    const auto fill = [&](QString text) {
        return text.replace("PORT", QString::number(broker->port())).replace("CLOSED", closed);
    };
    Run run;
    if (agent) {
        QProcess *publisher = startAgent(host, "1", {}, user, password);
        QVERIFY(finish(*publisher, 30000));
        run = { publisher->exitCode(), publisher->readAllStandardOutput(),
                publisher->readAllStandardError() };
    } else {
        run = read(arguments, fill(url), password);
    }
    QCOMPARE(run.status, status);
    const QByteArrayList lines = concerns(run.err);
    QVERIFY2(!lines.isEmpty() && lines.first().contains(fill(says).toUtf8()), run.err.constData());
    QCOMPARE(lines.size(), status == 64 ? 2 : 1); // bad usage adds where to find help
}

void TestBrokerRig::hostGone_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("withinMs");
    QTest::addColumn<QString>("check");

    QTest::newRow("killed") << int(SIGKILL) << QStringList() << 5000 << "host lost since";
    QTest::newRow("stopped") << int(SIGTERM) << QStringList() << 5000 << "host offline since";
    // Found out only when the broker gives up on its keepalive: mosquitto
    // checks every 5 s for 1.5 times the keepalive.
    QTest::newRow("frozen") << int(SIGSTOP) << QStringList { "--keepalive", "5" } << 25000
                            << "host lost since";
}

// A host whose agent is gone keeps its rows, each saying since when.
void TestBrokerRig::hostGone()
{
    QFETCH(int, signal);
    QFETCH(QStringList, arguments);
    QFETCH(int, withinMs);
    QFETCH(QString, check);

    QProcess *gone = startAgent("host1", "2", arguments);
    startAgent("host2", "1");
    const QByteArray all = kHeader + csvRow("host1", 1) + csvRow("host1", 2) + csvRow("host2", 1);
    QCOMPARE(readUntil({ "--csv" }, all).out, all);

    const QTime signalled = readerTime(QDateTime::currentDateTimeUtc().addSecs(-1));
    ::kill(pid_t(gone->processId()), signal);
    const QRegularExpression since(check + QStringLiteral(" (\\d\\d:\\d\\d:\\d\\d)"));
    QElapsedTimer clock;
    clock.start();
    Run run = read({ "--csv" });
    while (!QString::fromUtf8(run.out).contains(since) && clock.elapsed() < withinMs) {
        QTest::qWait(200);
        run = read({ "--csv" });
    }
    const QTime seen = readerTime(QDateTime::currentDateTimeUtc().addSecs(1));
    QCOMPARE(run.status, 1);
    // One host is down, however many bodies it has.
    QCOMPARE(run.err, "sarvolin-list-demo: 1 " + check.section(" since", 0, 0).toUtf8() + '\n');
    const QList<QByteArray> lines = run.out.split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.first(), kHeader.chopped(2) + ",check\r");
    for (int line : { 1, 2 }) {
        QVERIFY2(lines.at(line).startsWith(csvRow("host1", line, ",").trimmed()),
                 lines.at(line).constData());
        const QRegularExpressionMatch match = since.match(QString::fromUtf8(lines.at(line)));
        QVERIFY2(match.hasMatch(), lines.at(line).constData());
        // Between the signal and the reading, midnight allowed for.
        const QTime shown = QTime::fromString(match.captured(1), QStringLiteral("HH:mm:ss"));
        const auto after
            = [&](const QTime &time) { return (signalled.secsTo(time) + 86400) % 86400; };
        QVERIFY2(after(shown) <= after(seen), lines.at(line).constData());
    }
    QVERIFY2(lines.at(3).startsWith(csvRow("host2", 1, ",").trimmed()), lines.at(3).constData());
    QVERIFY2(!lines.at(3).contains("since"), lines.at(3).constData());
}

// The broker goes away and comes back on its port, its retained messages
// kept; meanwhile one host loses a body and gets another, the other host
// gets one more. Each agent is back, with what it has now.
void TestBrokerRig::brokerRestarted()
{
    const auto plug = [&](const QString &host, const QByteArray &sockets) {
        QSaveFile file(dir->filePath(host + ".rig"));
        return file.open(QIODevice::WriteOnly) && file.write(sockets) && file.commit();
    };
    QVERIFY(plug("host1", "ok ok"));
    QVERIFY(plug("host2", "ok"));
    QProcess *agent1 = startAgent("host1", '@' + dir->filePath("host1.rig"));
    QProcess *agent2 = startAgent("host2", '@' + dir->filePath("host2.rig"));
    const QByteArray before
        = kHeader + csvRow("host1", 1) + csvRow("host1", 2) + csvRow("host2", 1);
    QCOMPARE(readUntil({ "--csv" }, before).out, before);

    QVERIFY2(broker->stop(), qPrintable(broker->errorString()));
    QVERIFY(plug("host1", "ok - ok"));
    QVERIFY(plug("host2", "ok ok"));
    // Each has looked since: it printed its new body.
    for (const auto &[agent, host] : { std::pair { agent1, "host1" }, { agent2, "host2" } }) {
        const QByteArray id = bodyId(host, host == QLatin1String("host1") ? 3 : 2).toUtf8();
        QVERIFY2(QTest::qWaitFor([&] { return agent->peek(1 << 20).contains(id); }, 10000), host);
    }
    QVERIFY2(broker->start(), qPrintable(broker->errorString()));

    const QByteArray after = kHeader + csvRow("host1", 1) + csvRow("host1", 3) + csvRow("host2", 1)
        + csvRow("host2", 2);
    const Run run = readUntil({ "--csv" }, after, 20000);
    QCOMPARE(run.out, after);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(retainedBodies("host1").keys(),
             QStringList({ "sarvolin/host1/body/sim:001", "sarvolin/host1/body/sim:003" }));
    QCOMPARE(agent1->state(), QProcess::Running);
    QCOMPARE(agent2->state(), QProcess::Running);
}

void TestBrokerRig::commands_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("accepted"); // --accept-commands
    QTest::addColumn<bool>("retained"); // sent retained, before the agent starts
    QTest::addColumn<int>("sessions"); // on the host's two bodies, the first reading's too
    QTest::addColumn<bool>("clockSet");
    QTest::addColumn<QByteArray>("says"); // in its one line on stderr about it

    const QByteArray readAgain = R"({"command":"read-again"})";
    QTest::newRow("read again") << readAgain << true << false << 4 << false
                                << QByteArray("reading every body again");
    QTest::newRow("set the clock") << QByteArray(R"({"command":"set-clock"})") << true << false << 4
                                   << true << QByteArray("setting every body's clock");
    QTest::newRow("not accepted") << readAgain << false << false << 2 << false
                                  << QByteArray("--accept-commands");
    QTest::newRow("retained") << readAgain << true << true << 2 << false
                              << QByteArray("retained command on sarvolin/host1/command");
}

// The operator's commands reach the host's bodies only where the agent
// accepts commands, and only as they are sent, not as they were kept.
void TestBrokerRig::commands()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, accepted);
    QFETCH(bool, retained);
    QFETCH(int, sessions);
    QFETCH(bool, clockSet);
    QFETCH(QByteArray, says);

    const QString topic = QStringLiteral("sarvolin/host1/command");
    if (retained)
        QVERIFY(publish("operator", topic, command, { "-r" }));
    QProcess *agent = startAgent("host1", "ok,drifted",
                                 accepted ? QStringList { "--accept-commands" } : QStringList());
    const QByteArray rows = kHeader + csvRow("host1", 1) + csvRow("host1", 2);
    QCOMPARE(readUntil({ "--csv" }, rows).out, rows);
    // Its state tells a window whether to send it commands at all.
    QProcess state;
    state.start(QStringLiteral(SARVOLIN_MOSQUITTO_SUB),
                { "-h", "127.0.0.1", "-p", QString::number(broker->port()), "-u", "viewer", "-P",
                  BrokerProcess::password("viewer"), "-t", "sarvolin/host1/state", "-C", "1", "-W",
                  "10" });
    QVERIFY(finish(state, 15000));
    QCOMPARE(state.readAllStandardOutput().contains(R"("commands":true)"), accepted);
    if (!retained)
        QVERIFY(publish("operator", topic, command));

    QByteArray said;
    QVERIFY(QTest::qWaitFor(
        [&] {
            said += agent->readAllStandardError();
            return said.contains(says) && this->sessions("host1") >= sessions;
        },
        10000));
    QCOMPARE(this->sessions("host1"), sessions);
    const QByteArrayList lines = concerns(said);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(says), said.constData());

    QFile log(dir->filePath("host1.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll().contains(" write "), clockSet);
    QCOMPARE(agent->state(), QProcess::Running);
}

void TestBrokerRig::acl_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("a host, its state") << "host1"
                                       << "sarvolin/host1/state" << true;
    QTest::newRow("a host, its body") << "host1"
                                      << "sarvolin/host1/body/sim:001" << true;
    QTest::newRow("a host, another's state") << "host1"
                                             << "sarvolin/host2/state" << false;
    QTest::newRow("a host, another's body") << "host1"
                                            << "sarvolin/host2/body/sim:001" << false;
    QTest::newRow("a host, its commands") << "host1"
                                          << "sarvolin/host1/command" << false;
    QTest::newRow("a host, elsewhere") << "host1"
                                       << "elsewhere" << false;
    QTest::newRow("the viewer, a state") << "viewer"
                                         << "sarvolin/host1/state" << false;
    QTest::newRow("the viewer, commands") << "viewer"
                                          << "sarvolin/host1/command" << false;
    QTest::newRow("the operator, commands") << "operator"
                                            << "sarvolin/host1/command" << true;
}

// Who may write where, by the shipped ACL.
void TestBrokerRig::acl()
{
    QFETCH(QString, user);
    QFETCH(QString, topic);
    QFETCH(bool, allowed);

    QByteArray said;
    QCOMPARE(publish(user, topic, "{}", {}, &said), allowed);
    if (!allowed)
        QVERIFY2(said.contains("Not authorized"), said.constData());
}

void TestBrokerRig::malformed_data()
{
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("not JSON") << QByteArray("port=sim:009 body_id=1");
    QTest::newRow("not an object") << QByteArray(R"(["sim:009","000000001009"])");
    QTest::newRow("wrong types") << QByteArray(
        R"({"host":"host1","port":9,"location":null,"model":["x"],"body_id":1009,"error":{}})");
    QTest::newRow("huge") << R"({"host":"host1","port":"sim:009","body_id":")"
            + QByteArray(1 << 20, '9') + R"("})";
}

// What a host's user may publish on its own body topic is not trusted: it is
// left out with one warning that names the topic, the good rows all there.
void TestBrokerRig::malformed()
{
    QFETCH(QByteArray, payload);

    startAgent("host1", "1");
    startAgent("host2", "1");
    const QByteArray rows = kHeader + csvRow("host1", 1) + csvRow("host2", 1);
    QCOMPARE(readUntil({ "--csv" }, rows).out, rows);

    const QString topic = QStringLiteral("sarvolin/host1/body/sim:009");
    QVERIFY(publish("host1", topic, payload, { "-r" }));
    const Run run = read({ "--csv" });
    QCOMPARE(run.out, rows);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(topic.toUtf8()), run.err.constData());
}

QTEST_GUILESS_MAIN(TestBrokerRig)

#include "tst_brokerrig.moc"
