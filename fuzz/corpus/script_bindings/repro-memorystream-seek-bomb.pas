var S: TMemoryStream; buf: String;
begin
  S := TMemoryStream.Create;
  S.Seek(2147483647, 0);
  S.Position := 2147483647;
  S.Seek(2147483647, 1);
  S.Read(buf, 10);
  try S.Write('x', 1); except end;
  S.Free;
end.
