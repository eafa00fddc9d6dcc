var B: TBitmap;
begin
  B := TBitmap.Create(20000, 20000);
  B := TBitmap.Create(40000, 1);
  B.Rotate(45);
  B.Width := 2147483647;
end.
