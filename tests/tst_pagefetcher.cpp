#include "support/FixtureWebServer.h"
#include "support/TestMain.h"
#include "support/TestPaths.h"
#include "support/WebTestSupport.h"
#include "text/PictureFile.h"
#include "web/InterruptiblePause.h"
#include "web/PageFetcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

QString at(const char* path) {
    return QStringLiteral("http://fetch.test/") + QString::fromUtf8(path);
}

QByteArray photoBytes() {
    return fileBytes(fixturePath(QStringLiteral("web/fetch.test/pic/photo.jpg")));
}

// A port nothing listens on.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

const QString kFolderIndex = QStringLiteral("<p class='dir'>目录首页</p>");

// Counts the event passes a fetch or a pause makes, and runs onPass in each.
struct EventPasses {
    int count = 0;
    std::function<void()> onPass;
    void operator()() {
        ++count;
        if (onPass)
            onPass();
    }
};

} // namespace

class TestPageFetcher : public QObject {
    Q_OBJECT

    FixtureWebServer m_server{fixturePath(QStringLiteral("web"))};

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void init() {
        m_server.useAsProxy();
        m_server.clearBehaviours();
        m_server.clearRequestedAddresses();
    }

    void fetchPage_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("behaviour"); // what the fixture web does instead of serving the file
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("expected"); // empty: both fetches give empty text

        const QString quotes = at("quotes.htm");
        addRow(
            "GBK page as one cleaned line", quotes, "", false,
            QStringLiteral("<html><head><meta http-equiv='Content-Type' content='text/html; charset=gb2312'>"
                           "<title>小店铺</title></head><body><div id='ListViewHead'>宝贝列表</div>"
                           "<p>twospaces|three spaces|fourspaces</p>"
                           "<a href='http://item.taobao.com/item.htm?id=1'>第一件</a></body></html>"));
        addRow("folder answers its index", at("folder"), "", false, kFolderIndex);
        addRow("query folded into the index name", at("folder/?page=2"), "", false,
               "<p class='dir'>第二页</p>");
        addRow("query folded into the file name", at("list.js?page=2&cat=5"), "", false,
               "var page = '第二页';");
        addRow("UTF-8 page stops at a zero byte", at("ebay.htm"), "", true,
               "<div class='title'>易趣商品</div>");
        addRow("redirect followed", at("moved.htm"), "redirect", false, kFolderIndex);
        addRow("slow body within the time-out arrives", at("folder/"), "slow", false, kFolderIndex);
        addRow("missing file", at("nothing-here.htm"), "", false, "");
        addRow("404 with a body", quotes, "404", false, "");
        addRow("500 with a body", quotes, "500", false, "");
        addRow("connection dropped before the answer", quotes, "drop", false, "");
        addRow("connection dropped mid-body", quotes, "drop-mid", false, "");
        addRow("redirect loop", quotes, "loop", false, "");
        // The body would take two seconds; the fetcher gives up after a fraction of one.
        addRow("time-out", quotes, "timeout", false, "");
        addRow("empty address", "", "", false, "");
        addRow("malformed address", "http://", "", false, "");
        addRow("not a web address", "file:///etc/hostname", "", false, "");
    }

    void fetchPage() {
        QFETCH(QString, address);
        QFETCH(QString, behaviour);
        QFETCH(bool, utf8);
        QFETCH(QString, expected);

        EventPasses passes;
        PageFetcher fetcher([&passes] { passes(); });
        if (behaviour == u"redirect") {
            m_server.setRedirect(address, at("folder/index.html"), 301);
        } else if (behaviour == u"slow") {
            m_server.setSlowBody(address, 3, 50);
        } else if (behaviour == u"404") {
            m_server.setStatus(address, 404, "<html><body>\"Not here\"\r\n</body></html>");
        } else if (behaviour == u"500") {
            m_server.setStatus(address, 500, "<html><body>Server error</body></html>");
        } else if (behaviour == u"drop") {
            m_server.setDropConnection(address, FixtureWebServer::Drop::BeforeResponse);
        } else if (behaviour == u"drop-mid") {
            m_server.setDropConnection(address, FixtureWebServer::Drop::MidBody);
        } else if (behaviour == u"loop") {
            m_server.setRedirect(address, at("other.htm"));
            m_server.setRedirect(at("other.htm"), address);
        } else if (behaviour == u"timeout") {
            m_server.setSlowBody(address, 20, 100);
            fetcher.setTimeoutMs(300);
        }

        if (expected.isEmpty()) {
            QCOMPARE(fetcher.fetchPage(address), QString());
            QCOMPARE(fetcher.fetchPageUtf8(address), QString());
        } else {
            QCOMPARE(utf8 ? fetcher.fetchPageUtf8(address) : fetcher.fetchPage(address), expected);
        }
    }

    void redirectsStayOnTheMarketplaces_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("followed");

        const QString item = QStringLiteral("http://item.taobao.com/moved.htm");
        addRow("same host", at("moved.htm"), at("target.htm"), true);
        addRow("another host of the marketplaces", item, "http://img01.taobaocdn.com/target.htm", true);
        addRow("from one marketplace to another", item, "http://image.paipai.com/target.htm", true);
        addRow("a private address", item, "http://10.0.0.1/admin", false);
        addRow("a link-local address", item, "http://169.254.169.254/latest/meta-data/", false);
        addRow("the loopback address", item, "http://127.0.0.1:8080/", false);
        addRow("another host", item, "http://elsewhere.test/target.htm", false);
        addRow("a name that only ends like a marketplace", item, "http://eviltaobao.com/target.htm", false);
        addRow("a marketplace host on another port", item, "http://img01.taobaocdn.com:8080/target.htm",
               false);
        addRow("HTTPS, tunnelled unseen through a proxy", item, "https://item.taobao.com/target.htm", false);
        addRow("with user and password", item, "http://user:secret@img01.taobaocdn.com/target.htm", false);
    }

    // A hostile page playing the marketplace must not send the program anywhere else.
    void redirectsStayOnTheMarketplaces() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, followed);

        EventPasses passes;
        PageFetcher fetcher([&passes] { passes(); });
        m_server.setRedirect(from, to);
        m_server.setStatus(to, 200, "<p>\"target\"</p>");
        QCOMPARE(fetcher.fetchPage(from), followed ? QStringLiteral("<p>'target'</p>") : QString());
        // Only the first page was asked for when the redirect is refused. Qt asks once more on a new
        // connection when one closes before its answer (under wine now and then): the same page.
        QStringList asked = m_server.requestedAddresses();
        asked.removeDuplicates();
        QVERIFY2(asked.size() == (followed ? 2 : 1), qPrintable(asked.join(u' ')));
    }

    void bodyOverTheLimitFails() {
        EventPasses passes;
        PageFetcher fetcher([&passes] { passes(); });
        const FetchResult whole = fetcher.get(at("quotes.htm"), PageFetcher::kPageSizeLimit);
        QVERIFY(whole.ok());
        const FetchResult capped = fetcher.get(at("quotes.htm"), whole.body.size() - 1);
        QVERIFY(!capped.ok());
        QVERIFY(capped.body.isEmpty());
    }

    // http_proxy is honoured, and read afresh for every request.
    void proxyFromTheEnvironment() {
        EventPasses passes;
        PageFetcher fetcher([&passes] { passes(); });
        const QString nobody = QStringLiteral("http://127.0.0.1:") + QString::number(closedPort());
        qunsetenv("http_proxy");
        QCOMPARE(fetcher.fetchPage(nobody + QStringLiteral("/quotes.htm")), QString());
        qputenv("http_proxy", nobody.toUtf8());
        QCOMPARE(fetcher.fetchPage(at("folder/")), QString());
        m_server.useAsProxy();
        QCOMPARE(fetcher.fetchPage(at("folder/")), kFolderIndex);
        QCOMPARE(m_server.requestedAddresses(), QStringList{at("folder/")});
    }

    void stopDuringSlowDownloadIsHandledAtOnce() {
        m_server.setSlowBody(at("quotes.htm"), 6, 100);
        bool stopRequested = false;
        EventPasses passes;
        int stopPass = 0;
        passes.onPass = [&] {
            if (!stopRequested) {
                stopRequested = true;
                stopPass = passes.count;
            }
        };
        PageFetcher fetcher([&passes] { passes(); });
        const QString page = fetcher.fetchPage(at("quotes.htm"));
        // Only one event pass follows the download, so a stop handled in the first of several
        // passes was handled while the body was still arriving; the page itself still completes.
        QCOMPARE(stopPass, 1);
        QVERIFY(passes.count >= 2);
        QVERIFY(page.contains(QStringLiteral("<div id='ListViewHead'>")));
    }

    void eventsRunOnceAfterARequest() {
        EventPasses passes;
        PageFetcher fetcher([&passes] { passes(); });
        fetcher.fetchPage(QString());
        QCOMPARE(passes.count, 1);
    }

    void downloadPicture_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QString>("safeName"); // empty: refused without a request
        QTest::addColumn<bool>("saved");

        const QString photo = at("pic/photo.jpg");
        addRow("into a new folder", photo, "photo.jpg", false, "photo.jpg", true);
        addRow("into an existing folder", photo, "photo.jpg", true, "photo.jpg", true);
        addRow("query string dropped from the name", photo, "photo.jpg?x=1&y=2", false, "photo.jpg", true);
        addRow("Chinese name", photo, "宝贝.jpg", false, "宝贝.jpg", true);
        addRow("dots and spaces inside a name", photo, "my a..b.jpg", false, "my a..b.jpg", true);
        addRow("404 leaves no folder", at("pic/missing.jpg"), "missing.jpg", false, "missing.jpg", false);
        addRow("500 in an existing folder", at("pic/broken.jpg"), "broken.jpg", true, "broken.jpg", false);
        addRow("body cut short", at("pic/cut.jpg"), "cut.jpg", false, "cut.jpg", false);
        addRow("web page served as a picture", at("pic/page.jpg"), "page.jpg", false, "page.jpg", false);
        addRow("empty address", "", "photo.jpg", false, "photo.jpg", false);
        // Names come from the remote side: none may reach outside the picture folder.
        for (const char* hostile : {"", "?id=5", ".", "..", "../evil.jpg", "..\\evil.jpg", "sub/evil.jpg",
                                    "/tmp/evil.jpg", "C:evil.jpg", "a<b>|c*.jpg", "a\".jpg", "evil\n.jpg"}) {
            QTest::addRow("refused name '%s'", hostile)
                << photo << QString::fromUtf8(hostile) << false << QString() << false;
        }
    }

    void downloadPicture() {
        QFETCH(QString, address);
        QFETCH(QString, fileName);
        QFETCH(bool, folderExists);
        QFETCH(QString, safeName);
        QFETCH(bool, saved);

        m_server.setStatus(at("pic/broken.jpg"), 500);
        m_server.setContent(at("pic/cut.jpg"), photoBytes());
        m_server.setDropConnection(at("pic/cut.jpg"), FixtureWebServer::Drop::MidBody);
        m_server.setContent(at("pic/page.jpg"), "<html><body>\xb5\xc7\xc2\xbc</body></html>");
        QTemporaryDir programDir;
        const QString folder = QDir(programDir.path()).filePath(QStringLiteral("Taobao_1234"));
        if (folderExists)
            QVERIFY(QDir().mkpath(folder));

        EventPasses passes;
        PageFetcher fetcher([&passes] { passes(); });
        QCOMPARE(safePictureFileName(fileName), safeName);
        const FetchedPicture fetched = fetcher.downloadPicture(address, fileName, folder);
        QCOMPARE(fetched.saved, saved);
        QCOMPARE(fetched.name, safeName);
        if (safeName.isEmpty())
            QVERIFY(m_server.requestedAddresses().isEmpty());
        if (saved) {
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({safeName}));
            QCOMPARE(fileBytes(QDir(folder).filePath(safeName)), photoBytes());
        } else {
            QCOMPARE(QDir(programDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     folderExists ? QStringList({QStringLiteral("Taobao_1234")}) : QStringList());
            QVERIFY(QDir(folder).isEmpty());
        }
    }

    // A different picture under a name already taken gets a numbered name; the same one keeps it.
    void picturesSharingAName_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("pictures"); // one download each, by content
        QTest::addColumn<QStringList>("names");    // the name each was stored under
        const auto words = [](const char* line) { return QString::fromLatin1(line).split(u' '); };

        addRow("three pictures, one name", "same.jpg", words("a b c"),
               words("same.jpg same_2.jpg same_3.jpg"));
        addRow("the same picture again", "same.jpg", words("a b a b"),
               words("same.jpg same_2.jpg same.jpg same_2.jpg"));
        addRow("a name without extension", "same", words("a b"), words("same same_2"));
        addRow("a name with two dots", "a.b.jpg", words("a b"), words("a.b.jpg a.b_2.jpg"));
    }

    void picturesSharingAName() {
        QFETCH(QString, fileName);
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, names);

        QTemporaryDir programDir;
        const QString folder = QDir(programDir.path()).filePath(QStringLiteral("pictures"));
        PageFetcher fetcher;
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            const QByteArray bytes = photoBytes() + pictures.at(i).toLatin1();
            m_server.setContent(at("pic/same.jpg"), bytes);
            const FetchedPicture fetched = fetcher.downloadPicture(at("pic/same.jpg"), fileName, folder);
            QVERIFY(fetched.saved);
            const QString& stored = fetched.name;
            QCOMPARE(stored, names.at(i));
            QCOMPARE(fileBytes(QDir(folder).filePath(stored)), bytes);
        }
        QStringList distinct = names;
        distinct.removeDuplicates();
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), distinct.size());
    }

    // Pictures are told by their first bytes, whatever the server calls them.
    void picturesByTheirFirstBytes_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("picture");

        addRow("jpeg", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF"), true);
        addRow("png", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), true);
        addRow("gif87a", QByteArray("GIF87a\x01\0"), true);
        addRow("gif89a", QByteArray("GIF89a\x01\0"), true);
        addRow("bmp", QByteArray("BM\x36\x00\x0C\x00\0\0\0\0\x36\0\0\0", 14), true);
        addRow("webp", QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16), true);
        addRow("html page", QByteArray("<!DOCTYPE html>"), false);
        addRow("empty", QByteArray(), false);
        addRow("riff of another kind", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16), false);
        addRow("text starting BM", QByteArray("BMW sells cars"), false);
        addRow("jpeg cut after two bytes", QByteArray("\xFF\xD8"), false);
    }

    void picturesByTheirFirstBytes() {
        QFETCH(QByteArray, head);
        QFETCH(bool, picture);
        QCOMPARE(startsAsPicture(head), picture);
    }

    // Whoever keeps a log hears of every page and picture asked for, as it ended.
    void fetchesAreReported_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fileName"); // pictures only
        QTest::addColumn<int>("status");
        QTest::addColumn<FetchFailure>("failure");

        const FetchFailure none = FetchFailure::None;
        addRow("page", false, at("quotes.htm"), "", 200, none);
        addRow("page 404", false, at("gone.htm"), "", 404, FetchFailure::Network);
        // The headers came in time, the body did not.
        addRow("page timed out", false, at("folder/index.html"), "", 200, FetchFailure::TimedOut);
        addRow("malformed address", false, "no address", "", 0, FetchFailure::MalformedAddress);
        addRow("picture", true, at("pic/photo.jpg"), "photo.jpg", 200, none);
        addRow("picture 404", true, at("pic/missing.jpg"), "missing.jpg", 404, FetchFailure::Network);
        addRow("picture name refused", true, at("pic/photo.jpg"), "../photo.jpg", 0,
               FetchFailure::PictureNameRefused);
        addRow("picture not saved", true, at("pic/photo.jpg"), "blocked.jpg", 200,
               FetchFailure::PictureNotSaved);
        addRow("picture that is a page", true, at("quotes.htm"), "quotes.jpg", 200, FetchFailure::NotPicture);
        // The client leaves a redirect loop on status 100 or 302, whichever it last saw.
        addRow("redirect loop", false, at("loop.htm"), "", -1, FetchFailure::TooManyRedirects);
    }

    void fetchesAreReported() {
        QFETCH(bool, picture);
        QFETCH(QString, address);
        QFETCH(QString, fileName);
        QFETCH(int, status);
        QFETCH(FetchFailure, failure);

        m_server.setSlowBody(at("folder/index.html"), 20, 100);
        m_server.setRedirect(at("loop.htm"), at("loop.htm"));
        QTemporaryDir programDir;
        // A folder where a file stands cannot take the picture.
        const QString folder = QDir(programDir.path()).filePath(QStringLiteral("pictures"));
        if (fileName == u"blocked.jpg")
            putFileBytes(folder, "not a folder");
        PageFetcher fetcher;
        fetcher.setTimeoutMs(300);
        const std::optional<FetchReport> reported =
            picture ? fetcher.downloadPicture(address, fileName, folder).report
                    : fetcher.fetchText(address, false).report;
        QVERIFY(reported);
        const FetchReport& report = *reported;
        QCOMPARE(report.kind, picture ? FetchReport::Kind::Picture : FetchReport::Kind::Page);
        QCOMPARE(report.address, address);
        QCOMPARE(report.pictureName, fileName);
        if (status >= 0)
            QCOMPARE(report.status, status);
        QCOMPARE(report.failure, failure);
        QCOMPARE(report.ok(), failure == FetchFailure::None);
    }

    void pauseWithEvents_data() {
        QTest::addColumn<int>("milliseconds");
        QTest::addColumn<bool>("stopBefore");
        QTest::addColumn<int>("stopAtPass"); // 0: no stop during the pause
        QTest::addColumn<int>("minPasses");
        QTest::addColumn<int>("maxPasses");

        addRow("zero returns without events", 0, false, 0, 0, 0);
        addRow("negative returns without events", -5, false, 0, 0, 0);
        addRow("stop already requested: one pass", 60000, true, 0, 1, 1);
        addRow("stop clicked during the pause", 60000, false, 3, 3, 3);
        // A loop that spins would make thousands of passes in this time.
        addRow("pause runs out without spinning", 100, false, 0, 1, 20);
    }

    void pauseWithEvents() {
        QFETCH(int, milliseconds);
        QFETCH(bool, stopBefore);
        QFETCH(int, stopAtPass);
        QFETCH(int, minPasses);
        QFETCH(int, maxPasses);

        bool stopRequested = stopBefore;
        EventPasses passes;
        passes.onPass = [&] {
            if (passes.count == stopAtPass)
                stopRequested = true;
        };
        QElapsedTimer clock;
        clock.start();
        interruptiblePause(milliseconds, [&] {
            passes();
            return stopRequested;
        });
        QVERIFY2(passes.count >= minPasses && passes.count <= maxPasses,
                 qPrintable(QString::number(passes.count)));
        // A pause that was not stopped lasts at least as long as asked.
        if (!stopBefore && stopAtPass == 0)
            QVERIFY(clock.elapsed() >= milliseconds);
    }
};

KESTRUNE_TEST_GUILESS_MAIN(TestPageFetcher)
#include "tst_pagefetcher.moc"
