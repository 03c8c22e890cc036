#include "report/PreparedReport.h"

namespace qlk::report {

int PreparedReport::findText(const QString& needle, int from) const {
    for (int p = std::max(0, from); p < pageCount(); ++p) {
        for (const DrawItem& item : pages[static_cast<size_t>(p)].items) {
            if (item.kind == ObjectKind::Text && item.text.contains(needle, Qt::CaseInsensitive))
                return p;
        }
    }
    return -1;
}

}  // namespace qlk::report
