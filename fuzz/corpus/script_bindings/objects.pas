var C: TpgnChartView; B: TpgnBarCodeView; Q: TpgnBarcode2DView; G: TpgnGradientView; X: TpgnCheckBoxView;
  I: TpgnSeriesItem;
begin
  C := TpgnChartView.Create(MasterData1);
  C.SetBounds(300, 0, 200, 20);
  C.AddSeries(csBar);
  I := C.SeriesData[0];
  I.XSource := 'Items."Item"';
  I.YSource := 'Items."Amount"';
  TBarSeries(C.Series[0]).Title := 'Bars';
  B := TpgnBarCodeView.Create(MasterData1);
  B.SetBounds(520, 0, 150, 20);
  B.BarType := bcCode128B;
  B.Expression := 'Items."Item"';
  B.Zoom := 2;
  Q := TpgnBarcode2DView.Create(PageHeader1);
  Q.SetBounds(680, 0, 40, 40);
  Q.Text := 'https://example.org';
  G := TpgnGradientView.Create(PageFooter1);
  G.SetBounds(400, 0, 100, 20);
  X := TpgnCheckBoxView.Create(PageFooter1);
  X.SetBounds(520, 0, 20, 20);
  X.Expression := '[Page#] mod 2 = 0';
end.
