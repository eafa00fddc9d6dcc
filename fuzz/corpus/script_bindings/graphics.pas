var B, C: TBitmap; K: TCanvas; R: TktRectF; P: TPathData; S: TMemoryStream; w: Single;
begin
  B := TBitmap.Create(64, 48);
  B.Clear(claWhite);
  K := B.Canvas;
  if K.BeginScene then
  begin
    K.Fill.Color := claRoyalblue;
    K.Font.Size := 12;
    R := Form1.Label1.BoundsRect;
    K.FillRect(R, 2, 2, 15, 1, ctRound);
    K.Stroke.Color := claBlack;
    K.StrokeThickness := 2;
    K.DrawEllipse(R, 0.5);
    K.FillText(R, 'Text', True, 1, 0, taCenter, taCenter);
    w := K.TextWidth('Text');
    P := TPathData.Create;
    P.Data := 'M 0 0 L 10 10 L 0 10 Z';
    K.FillPath(P, 1);
    P.Free;
    K.EndScene;
  end;
  B.Rotate(45);
  B.FlipHorizontal;
  S := TMemoryStream.Create;
  B.SaveToStream(S);
  S.Position := 0;
  C := TBitmap.CreateFromStream(S);
  C.SetSize(10, 10);
  C.Width := 20;
  C.SaveToFile('picture.png');
  C.LoadFromFile('picture.png');
  Picture1.LoadFromFile('picture.png');
  B.Free; C.Free; S.Free;
end.
