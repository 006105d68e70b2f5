#include "broker/brokerurl.h"
#include "broker/hostpayload.h"
#include "broker/hosttopics.h"

#include <QtTest>

// What a reader takes from a broker, which anyone may write to: URLs as
// users type them, topics and their places, and payloads of every shape.
class TestHostPayload : public QObject
{
    Q_OBJECT

private slots:
    void url_data();
    void url();
    void places_data();
    void places();
    void bodies_data();
    void bodies();
};

void TestHostPayload::url_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // empty: refused
    QTest::addColumn<QString>("reason");

    QTest::newRow("plain") << "mqtt://broker.lan"
                           << "mqtt://broker.lan:1883"
                           << "";
    QTest::newRow("tls, user, port") << "mqtts://rig-a@10.0.0.5:9883"
                                     << "mqtts://rig-a@10.0.0.5:9883"
                                     << "";
    QTest::newRow("password") << "mqtt://rig-a:secret@broker"
                              << ""
                              << "SARVOLIN_MQTT_PASSWORD";
    QTest::newRow("other scheme") << "http://broker"
                                  << ""
                                  << "mqtt://[user@]host[:port]";
    QTest::newRow("no host") << "mqtt://"
                             << ""
                             << "mqtt://[user@]host[:port]";
    QTest::newRow("path") << "mqtt://broker/rig"
                          << ""
                          << "no path";
}

void TestHostPayload::url()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, reason);
    BrokerUrl url;
    QString error;
    QCOMPARE(BrokerUrl::parse(text, url, error), !shown.isEmpty());
    if (shown.isEmpty())
        QVERIFY2(error.contains(reason), qPrintable(error));
    else
        QCOMPARE(url.shown(), shown);
    QVERIFY(!error.contains(QLatin1String("secret")));
}

void TestHostPayload::places_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("place");

    using Kind = HostTopics::Kind;
    QTest::newRow("simulated port") << "rig/a/body/sim:001" << int(Kind::Body) << "a"
                                    << "sim:001";
    QTest::newRow("encoded") << "rig/a/body/x%2Fy%2Bz%23w%25v" << int(Kind::Body) << "a"
                             << "x/y+z#w%v";
    QTest::newRow("state") << "rig/a/state" << int(Kind::State) << "a"
                           << "";
    QTest::newRow("command") << "rig/a/command" << int(Kind::Command) << "a"
                             << "";
    QTest::newRow("too deep") << "rig/a/body/x/y" << int(Kind::None) << ""
                              << "";
    QTest::newRow("other prefix") << "rigs/a/state" << int(Kind::None) << ""
                                  << "";
    QTest::newRow("no host") << "rig//state" << int(Kind::None) << ""
                             << "";
}

void TestHostPayload::places()
{
    QFETCH(QString, topic);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(QString, place);
    const HostTopics topics(QStringLiteral("rig"));
    const HostTopics::Topic parsed = topics.parse(topic);
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(parsed.host, host);
    QCOMPARE(parsed.place, place);
    if (parsed.kind == HostTopics::Kind::Body)
        QCOMPARE(topics.body(host, place), topic);
}

void TestHostPayload::bodies_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("reason"); // empty: taken
    QTest::addColumn<int>("percent"); // -1: none

    const QByteArray base = R"("port":"sim:001","body_id":"083021004517")";
    QTest::newRow("percent") << "{" + base + R"(,"battery":"85%"})"
                             << "" << 85;
    QTest::newRow("mains") << "{" + base + R"(,"battery":"AC"})"
                           << "" << 100;
    QTest::newRow("body's word") << "{" + base + R"(,"battery":"Low"})"
                                 << "" << -1;
    QTest::newRow("unknown key") << "{" + base + R"(,"later":[1]})"
                                 << "" << -1;
    QTest::newRow("not JSON") << QByteArray("body") << "not JSON" << -1;
    QTest::newRow("array") << QByteArray("[1]") << "not a JSON object" << -1;
    QTest::newRow("number as text") << "{" + base + R"(,"shots":"900"})"
                                    << "'shots'" << -1;
    QTest::newRow("fraction") << "{" + base + R"(,"shots":1.5})"
                              << "'shots'" << -1;
    QTest::newRow("null ID") << QByteArray(R"({"port":"sim:001","body_id":null})") << "'body_id'"
                             << -1;
    QTest::newRow("no place") << QByteArray(R"({"body_id":"1"})") << "'port'" << -1;
    QTest::newRow("huge") << "{" + base + R"(,"lens":")" + QByteArray(HostPayload::mostBytes, 'x')
            + "\"}"
                          << "more than" << -1;
}

void TestHostPayload::bodies()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, reason);
    QFETCH(int, percent);
    BodyRow row;
    row.bodyId = QStringLiteral("kept");
    QString error;
    QCOMPARE(HostPayload::decode(payload, row, error), reason.isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
    if (!reason.isEmpty()) {
        QCOMPARE(row.bodyId, QStringLiteral("kept")); // a refused payload changes nothing
        return;
    }
    QCOMPARE(row.bodyId, QStringLiteral("083021004517"));
    QCOMPARE(row.batteryPercent.value_or(-1), percent);
}

QTEST_GUILESS_MAIN(TestHostPayload)
#include "tst_hostpayload.moc"
