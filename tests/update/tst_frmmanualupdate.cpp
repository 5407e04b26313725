#include <QTest>
class tst_frmmanualupdate : public QObject { Q_OBJECT };
QTEST_MAIN(tst_frmmanualupdate)
#include "tst_frmmanualupdate.moc"
