var Rows: Integer; Total: Variant; L: TList; i: Integer; C: TpgnComponent; S: TMemoryStream;

procedure MasterData1OnBeforePrint(Sender: TpgnComponent);
begin
  Rows := Rows + 1;
  Total := Report.Calc('Items."Amount"');
  Outline.AddItem('Row ' + IntToStr(Rows));
  Outline.LevelUp;
  if Rows mod 5 = 0 then
    Engine.AddAnchor('row' + IntToStr(Rows));
  if Rows = 7 then
    Engine.NewPage;
  Item.Text := Item.Text + ' (' + FloatToStr(Engine.FreeSpace) + ')';
end;

procedure PageFooter1OnAfterPrint(Sender: TpgnComponent);
begin
  Outline.LevelRoot;
  Report.Variables['Pages'] := Engine.GetAnchorPage('row5');
end;

begin
  MasterData1.OnBeforePrint := 'MasterData1OnBeforePrint';
  PageFooter1.OnAfterPrint := 'PageFooter1OnAfterPrint';
  Report.Variables['Title'] := 'Fuzzed';
  L := Page1.AllObjects;
  for i := 0 to L.Count - 1 do
  begin
    C := TpgnComponent(L[i]);
    if C is TpgnMemoView then
      TpgnMemoView(C).TagStr := C.Name;
  end;
  C := Page1.FindObject('Title');
  C.SetBounds(1, 2, 300, 20);
  S := TMemoryStream.Create;
  Title.SaveToStream(S, True);
  S.Position := 0;
  Report.SaveToFile('saved.qtm');
  Report.Styles.Add.Name := 'Fuzz';
  Report.Styles.SaveToFile('styles.qst');
  S.Free;
end.
