// The window's integer fields given texts of any length and any junk: every text gives a
// 32-bit value or no integer, never a wrapped or undefined one.

#include "DataExchange.h"

#include <QTest>

#include <cstdint>
#include <limits>
#include <optional>

class TestDialogInteger : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a text, whether it must parse, and the value it must give. Rows marked
    // invalid carry 0 only as filler, because the check reads nValue only for valid rows. Digit
    // runs beyond 32 bits clamp to the nearest limit instead of wrapping: "4294967295" gives the
    // maximum and "-2147483649" the minimum.
    void anyTextGivesAValueOrNone_data()
    {
        QTest::addColumn<QString>("strText");
        QTest::addColumn<bool>("bValid");
        QTest::addColumn<int>("nValue");
        const int nMax = std::numeric_limits<std::int32_t>::max();
        const int nMin = std::numeric_limits<std::int32_t>::min();
        QTest::newRow("ten thousand nines") << QString(10000, u'9') << true << nMax;
        QTest::newRow("minus ten thousand nines") << "-" + QString(10000, u'9') << true << nMin;
        QTest::newRow("ten thousand zeros, then 7") << QString(10000, u'0') + "7" << true << 0;
        QTest::newRow("largest unsigned 32-bit") << "4294967295" << true << nMax;
        QTest::newRow("just below the lowest") << "-2147483649" << true << nMin;
        // Digits from other scripts, superscripts, an embedded zero character, a trailing no-break
        // space, a lone surrogate and a sign followed only by blanks must all give no value.
        QTest::newRow("fullwidth digits") << QStringLiteral("\uFF11\uFF12") << false << 0;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << false << 0;
        QTest::newRow("superscript two") << QStringLiteral("\u00B2") << false << 0;
        QTest::newRow("zero character inside") << QString("1") + QChar(u'\0') + "2" << false << 0;
        QTest::newRow("no-break space behind") << QStringLiteral("12\u00A0") << false << 0;
        QTest::newRow("half a surrogate pair") << QString(QChar(0xD83D)) + "5" << false << 0;
        QTest::newRow("sign, then ten thousand blanks") << "-" + QString(10000, u' ') << false << 0;
    }

    void anyTextGivesAValueOrNone()
    {
        QFETCH(QString, strText);
        QFETCH(bool, bValid);
        QFETCH(int, nValue);
        // has_value is compared with bValid first, so the value is read only when one is expected.
        const std::optional<std::int32_t> nParsed = ParseDialogInteger(strText);
        QCOMPARE(nParsed.has_value(), bValid);
        if (bValid)
            QCOMPARE(*nParsed, nValue);
    }
};

// The GUI-less main is enough here because parsing needs no widgets.
QTEST_GUILESS_MAIN(TestDialogInteger)
#include "tst_dialoginteger.moc"
