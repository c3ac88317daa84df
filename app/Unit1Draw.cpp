// ButtonDraw: the page on view drawn into the drawing (app/DrawTable.hpp).
#include "app/DrawTable.hpp"
#include "app/Unit1.hpp"

namespace jw::app {

void TForm1::ButtonDrawClick() {
    if (!JG || JG->IPoints.size() < 2 || !JG->IPoints[1].flg) return;
    // Pressed before the count has run: count first, so that the table
    // holds what the page will show.
    if (Timer1.Enabled) Timer1Timer();
    const TJwwIndPoint& corner = JG->IPoints[1];
    const std::u16string file = ExeDir + std::u16string(kTempFileName);
    switch (DrawPageTable(*JG, PageControl1.ActivePageIndex, View, corner.x, corner.y, file)) {
        case TDrawResult::Drawn:
            Button1Click();
            return;
        case TDrawResult::NoRows:
            platform_.ErrorBox(kDrawNoRows);
            return;
        case TDrawResult::NotSaved:
            platform_.ErrorBox(std::u16string(kDrawNotSaved) + file);
            return;
    }
}

}  // namespace jw::app
