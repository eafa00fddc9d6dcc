var F: TForm;
begin
  F := TForm.CreateNew(nil);
  F.SetBounds(1, 7, 3, 2147483647);
  F.Left := 2147483647;
  F.Height := 2147483647;
end.
