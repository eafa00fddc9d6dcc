var L: TStringList; F: TForm;
begin
  L := TStringList.Create;
  F := TForm.CreateNew(nil);
  L.Free;
end.
